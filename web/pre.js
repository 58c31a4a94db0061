// SPDX-License-Identifier: MIT
// Runs inside the program before main(): the save folder is IndexedDB, filled before the game
// starts and written back after every save. Without IndexedDB (some private windows) or with
// the quota used up, the game plays on in memory and the page says so.
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  FS.mkdir("/data");
  // The file system's IndexedDB layer aborts the whole program when the browser has none, so
  // it is not mounted at all then: the folder stays in memory.
  var idb = null;
  try {
    idb = typeof indexedDB != "undefined" && !Module["mkNoStorage"] ? indexedDB : null;
  } catch (e) {
    idb = null;
  }
  if (!idb || typeof idb.open != "function") {
    mkStorageLost("no IndexedDB in this browser");
    return;
  }
  try {
    FS.mount(IDBFS, {}, "/data");
  } catch (e) {
    mkStorageLost("no IndexedDB");
    return;
  }
  addRunDependency("mk-data");
  FS.syncfs(true, function (err) {
    if (err) {
      mkStorageLost(describe(err));
    } else {
      mkKnown = mkLocalSet();
    }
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

// Nothing can be kept: saves stay in memory and every later write-back is skipped.
var mkStorageOff = false;
function mkStorageLost(why) {
  mkStorageOff = true;
  Module["mkSynced"] && Module["mkSynced"](false, why);
}

// What IndexedDB holds, as the modification time of each path of the folder; null when that is
// not known (before the first load, or after a failed write), and the next write-back compares
// the whole folder with the database instead.
var mkKnown = null;

function mkMount() {
  return FS.lookupPath("/data").node.mount;
}

function mkLocalSet() {
  var set = null;
  // Synchronous: it only walks the in-memory folder.
  IDBFS.getLocalSet(mkMount(), function (err, local) {
    if (err) return;
    set = {};
    for (var path in local.entries) set[path] = local.entries[path]["timestamp"].getTime();
  });
  return set;
}

// Writes what changed since the last write-back in one transaction, started before this call
// returns: a page that is being closed (pagehide, beforeunload) still gets its last save
// into the database, where a full comparison would first wait for a read of the database.
Module["mkSync"] = function () {
  if (mkStorageOff) return;
  var db = IDBFS.dbs["/data"];
  var now = mkLocalSet();
  if (!db || !mkKnown || !now) return mkFullSync(now);
  var writes = [], removes = [];
  for (var path in now) if (mkKnown[path] !== now[path]) writes.push(path);
  for (var gone in mkKnown) if (!(gone in now)) removes.push(gone);
  if (!writes.length && !removes.length) {
    setTimeout(function () { Module["mkSynced"] && Module["mkSynced"](true, ""); });
    return;
  }
  var tx;
  try {
    tx = db.transaction([IDBFS.DB_STORE_NAME], "readwrite");
    var store = tx.objectStore(IDBFS.DB_STORE_NAME);
    // Parents before children, children before their parents on removal, as the layer does.
    writes.sort().forEach(function (p) {
      IDBFS.loadLocalEntry(p, function (err, entry) {
        if (err) throw err;
        store.put(entry, p);
      });
    });
    removes.sort().reverse().forEach(function (p) { store.delete(p); });
  } catch (e) {
    mkKnown = null;
    try { tx && tx.abort(); } catch (ignored) {}
    Module["mkSynced"] && Module["mkSynced"](false, describe(e));
    return;
  }
  // Later write-backs compare with what this one writes; transactions on one store complete in
  // the order they were made, so a newer one never lands under an older one.
  mkKnown = now;
  tx.oncomplete = function () { Module["mkSynced"] && Module["mkSynced"](true, ""); };
  tx.onabort = tx.onerror = function (e) {
    if (e && e.preventDefault) e.preventDefault();
    if (tx.mkReported) return;
    tx.mkReported = true;
    mkKnown = null;
    Module["mkSynced"] && Module["mkSynced"](false, describe(tx.error || e));
  };
};

// One full comparison at a time; saves that come during one are carried by the next.
var mkSyncing = false, mkSyncAgain = false;
function mkFullSync() {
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
    if (!err) mkKnown = mkLocalSet();
    Module["mkSynced"] && Module["mkSynced"](!err, err ? describe(err) : "");
    if (mkSyncAgain) {
      mkSyncAgain = false;
      Module["mkSync"]();
    }
  }
}
