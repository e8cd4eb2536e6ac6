// Runs before the game starts (linked with --pre-js): what a player's link may ask for, the
// profile's folder on IndexedDB, sound on the first touch, the page's visibility and the
// drawing resolution.
(function () {
  // A player's link may name a scene, a seed and a language ("?scene=Level1&seed=7&lang=de" is
  // "--scene Level1 --seed 7 --lang de"); nothing else on the address reaches the game, so a
  // shared link cannot import keys into the profile, run a script or move the profile.
  var LINK_FLAGS = {
    scene: /^[A-Za-z0-9_]{1,64}$/,
    seed: /^[0-9]{1,20}$/,
    lang: /^[A-Za-z]{2,3}([_-][A-Za-z0-9]{2,8}){0,2}$/,
    // The game backend at the page's own address only ("?backend=/"): a link naming another
    // server would hand it the device's login.
    backend: /^\/$/,
  };
  var args = [];
  new URLSearchParams(window.location.search).forEach(function (value, name) {
    var form = Object.prototype.hasOwnProperty.call(LINK_FLAGS, name) ? LINK_FLAGS[name] : null;
    if (!form) {
      console.warn('skybird: the address asks for "' + name + '", which a link cannot set; ignored');
      return;
    }
    if (!form.test(value)) {
      console.warn('skybird: the address gives "' + name + '" the value "' + value +
                   '", which is not one; ignored');
      return;
    }
    args.push('--' + name, value);
  });
  Module.arguments = (Module.arguments || []).concat(args);

  // The content is in place once the runtime is up: a scene the build does not have opens the
  // menu instead of ending the game. (The array is the one main is called with.)
  var runtimeReady = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = function () {
    var a = Module.arguments, i = a.indexOf('--scene');
    if (i >= 0 && !FS.analyzePath('/content/scenes/' + a[i + 1] + '.json').exists) {
      console.warn('skybird: the address names the scene "' + a[i + 1] +
                   '", which this build does not have; opening the menu');
      a.splice(i, 2);
    }
    if (runtimeReady) runtimeReady();
  };

  // Files the page fetches after the rest (web/shell.html: the fonts of other scripts), written
  // into the file system as they come; a game already running is told, so texts it drew
  // without them are drawn again. Before the game starts they are simply there for it.
  var lateFilesReady = false, gameRunning = false;
  Module.skybirdTakeLateFiles = function () {
    if (!lateFilesReady) return;
    var files = Module.skybirdLateFiles || [];
    Module.skybirdLateFiles = [];
    files.forEach(function (f) {
      FS.mkdirTree(f[0].slice(0, f[0].lastIndexOf('/')));
      FS.writeFile(f[0], new Uint8Array(f[1]));
    });
    if (files.length && gameRunning) Module._skybird_web_fonts_arrived();
  };

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    lateFilesReady = true;
    Module.skybirdTakeLateFiles();
  });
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

  // Things a browser allows only in answer to the player's own gesture (sound, full screen).
  // A touchstart is no such gesture for sound, and the game cancels touches so no mouse events
  // follow: these are the events that count, and they stay listened to, since a phone may
  // suspend the sound again (a call, another app).
  var gestureTasks = [];
  Module.skybirdOnGesture = function (task) { gestureTasks.push(task); };
  function onGesture() {
    var tasks = gestureTasks;
    gestureTasks = [];
    tasks.forEach(function (t) { t(); });
    resumeAudio();
  }
  ['pointerup', 'touchend', 'click', 'keydown'].forEach(function (type) {
    document.addEventListener(type, onGesture, { capture: true, passive: true });
  });

  function audioContext() {
    return (Module.SDL2 && Module.SDL2.audioContext) || null;
  }
  // Tries again on every gesture, and a little after one, until the context runs.
  function resumeAudio() {
    var ctx = audioContext();
    if (!ctx || ctx.state === 'running' || ctx.state === 'closed') return;
    ctx.resume().then(function () {
      if (ctx.state !== 'running') setTimeout(resumeAudio, 250);
    }, function (err) {
      console.warn('skybird: the sound could not start yet: ' + err);
    });
  }

  // The game pauses as a phone app in the background does while the page is hidden or the
  // turn-your-phone hint covers it.
  var turnHint = window.matchMedia('(orientation: portrait) and (pointer: coarse)');
  var away = null;
  function updateAway() {
    var now = document.hidden || turnHint.matches;
    if (now === away || !Module.calledRun || !Module._skybird_web_visibility) return;
    away = now;
    Module._skybird_web_visibility(now ? 1 : 0);
    if (!now) resumeAudio();
  }
  document.addEventListener('visibilitychange', updateAway);
  if (turnHint.addEventListener) turnHint.addEventListener('change', updateAway);
  else turnHint.addListener(updateAway);
  Module.postRun = Module.postRun || [];
  // Main has left by the main loop's throw (app/web/browser_loop.cpp): from here every call
  // into the game runs below the run's state, which stays on the stack for the page's life.
  Module.postRun.unshift(function () {
    if (Module.skybirdKeptStack) stackRestore(Module.skybirdKeptStack);
  });
  Module.postRun.push(function () {
    away = false;
    updateAway();
    gameRunning = true;
  });

  // The drawing resolution: the screen's own up to MAX_RATIO (a phone at 3 would draw nine
  // times the pixels of 1 for little a player sees), lowered while frames run long. The game
  // rasterises its sprites and text at the resolution in force, so they stay sharp at it.
  // (web/library.js hands this to SDL as the device's pixel ratio.)
  var MAX_RATIO = 2, MIN_RATIO = 1, STEP = 0.25;
  var ratio = { cap: MAX_RATIO };
  Module.skybirdPixelRatio = function () {
    return Math.max(1, Math.min(window.devicePixelRatio || 1, ratio.cap));
  };
  // Over each stretch of frames (half a second, and at least a few frames), the share that
  // missed the 60 Hz budget: a third or more in two stretches running (a scene's first
  // pictures being made is not slowness) lowers the resolution at once to what the frames'
  // median says fits (the cost goes with the pixels, the square of the ratio), in steps of
  // STEP. Not in the first seconds of loading, nor in the second after a change, while the
  // game rasterises its pictures at the new size.
  var SLOW_MS = 18.4, BUDGET_MS = 1000 / 60, STRETCH_MS = 500, MIN_FRAMES = 8;
  var SLOW_SHARE = 1 / 3;
  var last = 0, gaps = [], from = 0, settled = 0, slowBefore = false;
  function lowerFor(median) {
    var now = Module.skybirdPixelRatio();
    var fits = now * Math.sqrt(BUDGET_MS / median);
    return Math.max(MIN_RATIO, Math.min(now - STEP, Math.floor(fits / STEP) * STEP));
  }
  function watchFrames(ts) {
    if (!settled) settled = ts + 3000;
    if (last && ts > settled && !document.hidden) {
      var gap = ts - last;
      // A gap over a quarter of a second is a pause (a hidden page, a dialog), not slowness.
      if (gap < 250) {
        if (!gaps.length) from = last;
        gaps.push(gap);
      }
    }
    last = ts;
    if (gaps.length >= MIN_FRAMES && ts - from >= STRETCH_MS) {
      var slow = gaps.filter(function (g) { return g > SLOW_MS; }).length / gaps.length;
      var slowNow = slow >= SLOW_SHARE;
      if (slowNow && slowBefore && Module.skybirdPixelRatio() > MIN_RATIO) {
        gaps.sort(function (a, b) { return a - b; });
        ratio.cap = lowerFor(gaps[gaps.length >> 1]);
        console.log('skybird: frames run long; drawing at ' + ratio.cap + ' pixels per CSS pixel');
        window.dispatchEvent(new Event('resize'));
        settled = ts + 1000;
        slowNow = false;
      }
      slowBefore = slowNow;
      gaps = [];
    }
    requestAnimationFrame(watchFrames);
  }
  Module.postRun.push(function () { requestAnimationFrame(watchFrames); });
  Module.skybirdRatio = ratio;
})();
