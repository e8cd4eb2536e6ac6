// The page's side of the browser build (linked with --js-library).
mergeInto(LibraryManager.library, {
  // SDL2's audio resumes the page's audio context on the first touch, click or key through
  // these helpers, which Emscripten links in only when something asks for them.
  skybird_web_persist__deps: ['$autoResumeAudioContext', '$dynCall'],
  // Copies the file system under the persistent folder to IndexedDB. One copy at a time; a
  // write during a copy asks for another one after it, so the last write always lands.
  skybird_web_persist: function () {
    var p = Module.skybirdPersist || (Module.skybirdPersist = { busy: false, again: false });
    if (p.busy) {
      p.again = true;
      return;
    }
    p.busy = true;
    FS.syncfs(false, function (err) {
      p.busy = false;
      if (err) console.error('skybird: saving to the browser storage failed: ' + err);
      else Module.skybirdSaves = (Module.skybirdSaves || 0) + 1;
      if (p.again) {
        p.again = false;
        _skybird_web_persist();
      }
    });
  },
  // Vibration on hits and wins: phones only (a desktop browser has the call but nothing that
  // vibrates). The strength cannot be chosen in a page, only the length.
  skybird_web_can_vibrate: function () {
    return typeof navigator.vibrate === 'function' && navigator.maxTouchPoints > 0 ? 1 : 0;
  },
  skybird_web_vibrate: function (ms) {
    if (typeof navigator.vibrate === 'function') navigator.vibrate(ms);
  },
  skybird_web_frame_shown: function () {
    if (Module.onFirstFrame) Module.onFirstFrame();
  },
  skybird_web_run_ended: function () {
    if (Module.onRunEnded) Module.onRunEnded();
  },
});
