// SPDX-License-Identifier: MIT
// Runs inside the program before main(): the save folder is IndexedDB, filled before the game
// starts and written back after every save. Without IndexedDB (some private windows) or with
// the quota used up, the game plays on in memory and the page says so.
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  FS.mkdir("/data");
  try {
    FS.mount(IDBFS, {}, "/data");
  } catch (e) {
    Module["mkSynced"] && Module["mkSynced"](false, "no IndexedDB");
    return;
  }
  addRunDependency("mk-data");
  FS.syncfs(true, function (err) {
    if (err) Module["mkSynced"] && Module["mkSynced"](false, describe(err));
    // A page that embeds the game (or a test) may look at the folder before the game does.
    if (Module["mkBeforeStart"]) Module["mkBeforeStart"](FS, "/data");
    removeRunDependency("mk-data");
  });
});

function describe(err) {
  var name = (err && (err.name || (err.target && err.target.error && err.target.error.name))) || "";
  if (/Quota/i.test(name)) return "no space left";
  if (/Security|Invalid|NotAllowed|Unknown/i.test(name)) return "storage is off, as in a private window";
  return "storage refused: " + (name || err);
}

// One write-back at a time; saves that come during one are carried by the next.
var mkSyncing = false, mkSyncAgain = false;
Module["mkSync"] = function () {
  if (mkSyncing) {
    mkSyncAgain = true;
    return;
  }
  mkSyncing = true;
  try {
    FS.syncfs(false, done);
  } catch (e) {
    done(e);
  }
  function done(err) {
    mkSyncing = false;
    Module["mkSynced"] && Module["mkSynced"](!err, err ? describe(err) : "");
    if (mkSyncAgain) {
      mkSyncAgain = false;
      Module["mkSync"]();
    }
  }
};
