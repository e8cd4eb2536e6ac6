// The page's side of the browser build (linked with --js-library).
mergeInto(LibraryManager.library, {
  // SDL2's audio resumes the page's audio context on the first touch, click or key through
  // these helpers, which Emscripten links in only when something asks for them (web/pre.js
  // resumes it on the gestures that really count, too).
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
  skybird_web_scene: function (name) {
    if (Module.onScene) Module.onScene(UTF8ToString(name));
  },
  // Where the stack pointer goes once main has left by the main loop's throw
  // (app/web/browser_loop.cpp): below the run's state.
  skybird_web_keep_stack: function (sp) {
    Module.skybirdKeptStack = sp;
  },
  skybird_web_run_ended: function () {
    if (Module.onRunEnded) Module.onRunEnded();
  },
  // Full screen on (1) or off (0) from the game (a setting): the page's own switch does it,
  // at the player's next touch when the call comes outside one (web/shell.html).
  skybird_web_fullscreen_active: function () {
    return Module.skybirdFullscreen && Module.skybirdFullscreen.active() ? 1 : 0;
  },
  skybird_web_fullscreen: function (on) {
    if (Module.skybirdFullscreen) Module.skybirdFullscreen.set(!!on);
  },
  // SDL sizes the canvas's backing store by the device's pixel ratio: the page's capped one
  // (web/pre.js) instead of the screen's own.
  emscripten_get_device_pixel_ratio: function () {
    if (Module.skybirdPixelRatio) return Module.skybirdPixelRatio();
    return (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
  },
});
