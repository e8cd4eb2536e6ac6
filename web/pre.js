// Runs before the game starts (linked with --pre-js): flags from the page address, the
// profile's folder on IndexedDB, the page's visibility.
(function () {
  // "?scene=Level1&seed=7" is "--scene Level1 --seed 7"; a name without a value is a bare flag.
  var args = [];
  new URLSearchParams(window.location.search).forEach(function (value, name) {
    args.push('--' + name);
    if (value !== '') args.push(value);
  });
  Module.arguments = (Module.arguments || []).concat(args);

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    // The game keeps its profile in ~/.local/share/skybird; that folder lives in IndexedDB and
    // is read back before the game starts.
    var dir = '/home/web_user/.local/share';
    FS.mkdirTree(dir);
    FS.mount(IDBFS, {}, dir);
    addRunDependency('skybird-profile');
    FS.syncfs(true, function (err) {
      if (err) console.error('skybird: the browser storage could not be read: ' + err);
      removeRunDependency('skybird-profile');
    });
  });

  document.addEventListener('visibilitychange', function () {
    if (Module.calledRun && Module._skybird_web_visibility)
      Module._skybird_web_visibility(document.hidden ? 1 : 0);
  });
})();
