// Runs before the game starts in the Node build (web/node.cmake): the command line and the
// environment are the process's own, and the content is the source tree's unless the command
// names a folder.
(function () {
  var args = process.argv.slice(2);
  var named = args.some(function (a) { return a === '--content' || a.indexOf('--content=') === 0; });
  if (!named) args = ['--content', '@CMAKE_CURRENT_SOURCE_DIR@/content'].concat(args);
  Module.arguments = args;
  // Read here: Emscripten 3.1.6 would fetch() the file, which Node 18 and later have but
  // cannot point at a path.
  Module.wasmBinary = require('fs').readFileSync(require('path').join(__dirname, 'skybird-verify.wasm'));
  Module.preRun = Module.preRun || [];
  // SDL asks the page's navigator for the player's languages: here they are the process's, as
  // on desktop (LANG="pt_BR.UTF-8" is "pt-BR"); Node 21 and later have a navigator of their own.
  if (typeof navigator === 'undefined') {
    var lang = (process.env.LC_ALL || process.env.LC_MESSAGES || process.env.LANG || '').split('.')[0];
    globalThis.navigator = { languages: lang && lang !== 'C' && lang !== 'POSIX' ? [lang.replace('_', '-')] : [] };
  }
  // The process's environment as the game's (Emscripten's own list starts from the page's
  // navigator, which Node has not).
  Module.preRun.push(function () {
    getEnvStrings.strings = Object.keys(process.env).map(function (k) { return k + '=' + process.env[k]; });
  });
})();
