// SPDX-License-Identifier: MIT
// SDL's browser audio and timer code calls these helpers of emscripten's own JavaScript library
// without declaring them; asking for this function brings them into every program.
mergeInto(LibraryManager.library, {
  mk_sdl_js_deps__deps: ["$autoResumeAudioContext", "$dynCall"],
  mk_sdl_js_deps: function () {},
});
