// The page's side of the engine, linked in front of the compiled game (--pre-js). It runs before
// main: it turns the page's URL parameters into the game's command line, loads the player's data
// folder from IndexedDB, and offers what engine/platform/web.cpp calls as Module.fizz.

// --- the command line from the URL: ?level=1&autoplay=1&seed=7&no-audio=1 ----------------------
// Only these options are taken, each checked; anything else in the address is ignored (logged).
Module['arguments'] = (function () {
  var args = [];
  if (typeof location === 'undefined') return args;
  var params = new URLSearchParams(location.search);
  var numbers = { level: [1, 200], seed: [0, 4294967295], frames: [1, 1e9], seconds: [1, 1e6] };
  var flags = { autoplay: 1, 'no-audio': 1, demo: 1, 'fixed-step': 1 };
  var page = { 'no-sw': 1 };  // read by the page itself
  params.forEach(function (value, key) {
    if (numbers.hasOwnProperty(key)) {
      var n = Number(value), r = numbers[key];
      if (/^[0-9]+(\.[0-9]+)?$/.test(value) && n >= r[0] && n <= r[1]) {
        args.push('--' + key, String(key === 'seconds' ? n : Math.floor(n)));
      } else {
        console.warn('fizzlebrook: URL parameter ' + key + '=' + value + ' is out of range; ignored');
      }
    } else if (flags.hasOwnProperty(key)) {
      if (value === '' || value === '1' || value === 'true') args.push('--' + key);
    } else if (!page.hasOwnProperty(key)) {
      console.warn('fizzlebrook: unknown URL parameter ' + key + '; ignored');
    }
  });
  // A replay link: the won level travels in the fragment (#replay=...), so no server sees it. The
  // game checks it, plays it on a data folder in memory and tells the player when it cannot.
  var hash = location.hash || '';
  if (hash.indexOf('#replay=') === 0) args.push('--replay-link', hash.slice(0, 8 + 65537));
  // A seeded run repeats exactly only when each frame is the same step of game time.
  if (params.has('seed') && args.indexOf('--fixed-step') < 0) args.push('--fixed-step');
  return args;
})();

// Browsers start sound only after a gesture. SDL's audio code hands its AudioContext here (newer
// Emscripten releases bring a function of this name; this one serves all): it is resumed on the
// first tap, click or key, where a touch counts once the finger lifts.
function autoResumeAudioContext(ctx) {
  var events = ['keydown', 'mousedown', 'touchstart', 'touchend', 'pointerup', 'click'];
  function resume() {
    if (ctx.state === 'running') {
      events.forEach(function (e) { document.removeEventListener(e, resume, true); });
      return;
    }
    if (ctx.resume) ctx.resume();
  }
  if (typeof document !== 'undefined') {
    events.forEach(function (e) { document.addEventListener(e, resume, true); });
  }
}

// SDL's Web Audio callback calls its C function through dynCall, which this Emscripten release
// does not bring along: the same call through the function table.
function dynCall(sig, ptr, args) {
  return getWasmTableEntry(ptr).apply(null, args || []);
}

Module['fizz'] = (function () {
  var DATA = '/data';
  var messages = [];
  var storage = { mounted: false, ok: true, syncing: false, again: false, warned: false,
                  away: false, told: false, retry: 0, elsewhere: false };

  function lose(why) {
    if (!storage.warned) console.warn('fizzlebrook: saves will not last: ' + why);
    storage.warned = true;
    storage.ok = false;
  }

  // The host page's object: on this page, or on the page that frames this one (same origin only).
  function host() {
    if (typeof window === 'undefined') return null;
    var h = window['fizzlebrookHost'];
    if (!h && window.parent && window.parent !== window) {
      try {
        h = window.parent['fizzlebrookHost'];
      } catch (e) {
        h = undefined;  // another origin frames us: no host object
      }
    }
    return h && typeof h === 'object' ? h : null;
  }
  Module['fizzHost'] = host;

  // --- storage edges ------------------------------------------------------------------------
  // The database is opened at whatever version it has (another tab may have upgraded it), and its
  // object store made where missing. Another tab deleting or upgrading it (a versionchange), or
  // the browser closing it, closes the game's connection: the player is told once, every save
  // stays in the in-memory folder, and all of it is written again once the database opens.
  var STORE = 'FILE_DATA';
  function openDB(name, callback) {
    var cached = IDBFS.dbs[name];
    if (cached) return callback(null, cached);
    function failed(req, e) {
      if (e && e.preventDefault) e.preventDefault();
      callback(req.error || new Error('IndexedDB refused'));
    }
    function makeStore(e) {
      var db = e.target.result, store;
      store = db.objectStoreNames.contains(STORE) ? e.target.transaction.objectStore(STORE) : db.createObjectStore(STORE);
      if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
    }
    function opened(db) {
      db.onversionchange = function () { storageGone(name, db, 'another tab changed the saved data'); };
      db.onclose = function () { storageGone(name, db, 'the browser closed the saved data'); };
      IDBFS.dbs[name] = db;
      callback(null, db);
    }
    var req;
    try {
      req = IDBFS.indexedDB().open(name);
    } catch (e) {
      return callback(e);
    }
    req.onupgradeneeded = makeStore;
    req.onerror = function (e) { failed(req, e); };
    req.onsuccess = function () {
      var db = req.result;
      var store = db.objectStoreNames.contains(STORE) &&
                  db.transaction([STORE], 'readonly').objectStore(STORE).indexNames.contains('timestamp');
      if (store) return opened(db);
      var version = db.version + 1;  // upgraded by someone else without our store: add it
      db.close();
      var up = IDBFS.indexedDB().open(name, version);
      up.onupgradeneeded = makeStore;
      up.onerror = function (e) { failed(up, e); };
      up.onsuccess = function () { opened(up.result); };
    };
  }

  function storageGone(name, db, why) {
    try { db.close(); } catch (e) { /* closed already */ }
    if (IDBFS.dbs[name] === db) delete IDBFS.dbs[name];
    if (!storage.ok) return;
    console.warn('fizzlebrook: storage went away (' + why + '); saves are kept until it is back');
    storage.away = true;
    if (!storage.told) {
      var tell = Module['_fizz_storage_paused'];
      if (typeof tell === 'function' && runtimeInitialized) {
        storage.told = true;
        tell();
      }
    }
    retryFlush();
  }

  // While storage is away, try again, less and less often (0.5 s doubling to 30 s).
  function retryFlush() {
    var wait = Math.min(30000, 500 * Math.pow(2, storage.retry++));
    setTimeout(flushStorage, wait);
  }

  // --- one tab of the game at a time (Web Locks) -------------------------------------------
  // The first tab holds the lock while it lives. A second one says so instead of loading and
  // later overwriting the first's saves, and starts once the first has closed.
  var LOCK = 'fizzlebrook-saves';
  function holdTheLock(then) {
    var locks = typeof navigator !== 'undefined' && navigator.locks;
    if (!locks || !locks.request) return then();
    var started = false;
    function start() {
      if (started) return;
      started = true;
      then();
    }
    function hold() {
      start();
      return new Promise(function () {});  // kept for the page's life
    }
    locks.request(LOCK, { ifAvailable: true }, function (lock) {
      if (lock) return hold();
      storage.elsewhere = true;
      console.warn('fizzlebrook: the game is open in another tab');
      // The page's status says so, over the download's progress, until this tab may play.
      var setStatus = Module['setStatus'];
      if (setStatus) {
        setStatus('Fizzlebrook is open in another tab. Close it to play here.');
        Module['setStatus'] = function (text) { if (!storage.elsewhere) setStatus(text); };
      }
      locks.request(LOCK, function () {
        storage.elsewhere = false;
        console.log('fizzlebrook: the other tab has gone; starting');
        if (setStatus) setStatus('Loading…');
        return hold();
      });
      return null;
    }).catch(function (e) {
      console.warn('fizzlebrook: no lock on the saves (' + e + '); playing on');
      start();
    });
  }

  // --- saves kept by a host page ---------------------------------------------------------------
  // A host page that offers loadSaves() (an object of file name -> text, or a promise of one) and
  // writeSave(name, text) keeps the player's saves too: loaded before the game starts (they win
  // over IndexedDB's, which stays as well), written after every save. Only the data folder's own
  // JSON files (prefs.json), at most HOST_LIMIT bytes in all, each a JSON object text, go either
  // way (a share's picture and the backups stay on the device).
  var HOST_LIMIT = 500 * 1024;
  var HOST_FILES = /^[A-Za-z0-9_-][A-Za-z0-9_.-]{0,58}\.json$/;
  var hostSent = {};
  function hostSaves() {
    var h = host();
    return h && typeof h['loadSaves'] === 'function' && typeof h['writeSave'] === 'function' ? h : null;
  }
  function saveDir() { return DATA + '/fizzlebrook'; }

  function loadFromHost(then) {
    var h = hostSaves();
    if (!h) return then();
    var done = false;
    function finish() {
      if (done) return;
      done = true;
      then();
    }
    function take(files) {
      if (done) return;
      if (files === null || files === undefined) return finish();
      if (typeof files !== 'object' || Array.isArray(files)) {
        console.warn('fizzlebrook: the host\'s saves are not an object of file texts; ignored');
        return finish();
      }
      var names = Object.keys(files), total = 0, ok = [];
      for (var i = 0; i < names.length; i++) {
        var name = names[i], text = files[name];
        if (!HOST_FILES.test(name) || typeof text !== 'string') {
          console.warn('fizzlebrook: the host\'s save ' + JSON.stringify(name).slice(0, 80) + ' is not a file text; ignored');
          continue;
        }
        var parsed = null;
        try { parsed = JSON.parse(text); } catch (e) { parsed = null; }
        if (!parsed || typeof parsed !== 'object' || Array.isArray(parsed)) {
          console.warn('fizzlebrook: the host\'s save ' + name + ' is not a JSON object; ignored');
          continue;
        }
        total += lengthBytesUTF8(text);
        ok.push(name);
      }
      if (total > HOST_LIMIT) {
        console.warn('fizzlebrook: the host\'s saves are ' + total + ' bytes, over ' + HOST_LIMIT + '; ignored');
        return finish();
      }
      try {
        FS.mkdirTree(saveDir());
        ok.forEach(function (name) {
          FS.writeFile(saveDir() + '/' + name, files[name]);
          hostSent[name] = files[name];
        });
        if (ok.length) console.log('fizzlebrook: ' + ok.length + ' save(s) loaded from the host page');
      } catch (e) {
        console.warn('fizzlebrook: the host\'s saves could not be placed: ' + e);
      }
      finish();
    }
    // A host that never answers must not stop the game.
    setTimeout(function () {
      if (!done) console.warn('fizzlebrook: the host page did not hand over its saves; playing on');
      finish();
    }, 8000);
    try {
      var answer = h['loadSaves']();
      if (answer && typeof answer.then === 'function') {
        answer.then(take, function (e) {
          console.warn('fizzlebrook: the host\'s saves failed: ' + e);
          finish();
        });
      } else {
        take(answer);
      }
    } catch (e) {
      console.warn('fizzlebrook: the host\'s saves failed: ' + e);
      finish();
    }
  }

  // After every save: each of the data folder's JSON files that changed goes to the host, the
  // whole at most HOST_LIMIT bytes.
  function writeToHost() {
    var h = hostSaves();
    if (!h) return;
    var names, files = {}, total = 0;
    try {
      names = FS.readdir(saveDir());
    } catch (e) {
      return;
    }
    names.forEach(function (name) {
      if (!HOST_FILES.test(name)) return;
      var path = saveDir() + '/' + name;
      try {
        if (!FS.isFile(FS.stat(path).mode)) return;
        files[name] = FS.readFile(path, { encoding: 'utf8' });
        total += lengthBytesUTF8(files[name]);
      } catch (e) { /* gone meanwhile */ }
    });
    if (total > HOST_LIMIT) {
      console.warn('fizzlebrook: the saves are ' + total + ' bytes, over the host\'s ' + HOST_LIMIT + '; kept on the device only');
      return;
    }
    Object.keys(files).forEach(function (name) {
      if (hostSent[name] === files[name]) return;
      try {
        h['writeSave'](name, files[name]);
        hostSent[name] = files[name];
      } catch (e) {
        console.error('fizzlebrook: host writeSave(' + name + ') failed: ' + e);
      }
    });
  }

  // Before main: the data folder (the game's default $XDG_DATA_HOME/fizzlebrook) lives in
  // IndexedDB. The game starts once the stored files are in place (and the host's, where it keeps
  // them), or once storage has failed; a second tab of the game waits for the first to close.
  function loadStorage() {
    ENV['XDG_DATA_HOME'] = DATA;
    FS.mkdir(DATA);
    addRunDependency('fizz-data');
    var done = false;
    function finish(err) {
      if (done) return;
      done = true;
      if (err) lose('loading the saved data failed: ' + (err.message || err));
      loadFromHost(function () { removeRunDependency('fizz-data'); });
    }
    try {
      if (typeof indexedDB === 'undefined' || !indexedDB) throw new Error('no IndexedDB');
      IDBFS.getDB = openDB;
      FS.mount(IDBFS, {}, DATA);
      storage.mounted = true;
    } catch (e) {
      lose(e && e.message ? e.message : String(e));
      holdTheLock(function () { finish(null); });
      return;
    }
    holdTheLock(function () {
      // A browser that never answers (storage blocked by a setting) must not stop the game.
      var timer = setTimeout(function () { finish(new Error('IndexedDB did not answer')); }, 8000);
      try {
        FS.syncfs(true, function (err) {
          clearTimeout(timer);
          finish(err);
        });
      } catch (e) {
        clearTimeout(timer);
        finish(e);
      }
    });
  }

  function flushStorage() {
    writeToHost();
    if (!storage.mounted || !storage.ok) return;
    if (storage.syncing) {  // one flush at a time; the latest state goes in the next one
      storage.again = true;
      return;
    }
    storage.syncing = true;
    try {
      FS.syncfs(false, function (err) {
        storage.syncing = false;
        if (err && storage.away) {
          retryFlush();  // still away: the saves wait in memory
        } else if (err) {
          lose('writing to IndexedDB failed: ' + (err.message || err));
        } else if (storage.away) {
          storage.away = false;
          storage.retry = 0;
          console.log('fizzlebrook: storage is back; every save is written');
        }
        if (storage.again) {
          storage.again = false;
          flushStorage();
        }
      });
    } catch (e) {
      storage.syncing = false;
      if (storage.away) retryFlush();
      else lose('writing to IndexedDB failed: ' + (e.message || e));
    }
  }

  // The share sheet where the browser has one, else the picture is saved as a download.
  function shareImage(title, text, url, path) {
    var file = null;
    try {
      file = new File([FS.readFile(path)], 'Fizzlebrook.png', { type: 'image/png' });
    } catch (e) {
      file = null;
    }
    if (typeof navigator !== 'undefined' && navigator.share) {
      var data = { title: title, text: text, url: url };
      if (file && navigator.canShare && navigator.canShare({ files: [file] })) data.files = [file];
      navigator.share(data).catch(function (e) { console.log('fizzlebrook: share: ' + e); });
      return true;
    }
    if (!file || typeof document === 'undefined') return false;
    var a = document.createElement('a');
    a.href = URL.createObjectURL(file);
    a.download = 'Fizzlebrook.png';
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(a.href); }, 10000);
    return true;
  }

  // The host page's object stands for the Java support class: host[method](...args), with the
  // Java bridge's names and argument order. A true result answers the boolean queries.
  function hostCall(cls, method, args) {
    var h = host();
    if (!h) return false;
    if (typeof h[method] !== 'function') {
      console.warn('fizzlebrook: the host has no ' + method + ' (' + cls + ')');
      return false;
    }
    try {
      return !!h[method].apply(h, args);
    } catch (e) {
      console.error('fizzlebrook: host ' + method + ' failed: ' + e);
      return false;
    }
  }

  // The reverse channel: a named message with one text argument to a named node, delivered on
  // the game's main loop at the start of the next frame.
  function sendMessage(node, method, arg) {
    messages.push([String(node), String(method), arg === undefined ? '' : String(arg)]);
  }

  Module['preRun'] = [].concat(Module['preRun'] || [], [loadStorage]);

  return {
    hostPresent: function () { return !!host(); },
    hostCall: hostCall,
    sendMessage: sendMessage,
    takeMessage: function () { return messages.shift() || null; },
    storageOk: function () { return storage.ok; },
    flushStorage: flushStorage,
    shareImage: shareImage,
    // The replay link has been watched: the same page again without it, on the player's data.
    leaveReplay: function () {
      if (typeof location === 'undefined' || typeof history === 'undefined') return false;
      history.replaceState(null, '', location.pathname + location.search);
      location.reload();
      return true;
    },
    // Where a replay link points: this page, without its parameters or fragment.
    pageAddress: function () {
      return typeof location === 'undefined' ? '' : location.origin + location.pathname;
    },
    // The game's state dump (open screens, their buttons in window pixels, the level), read-only.
    // Null until the game runs (the page defines this before the code has started).
    state: function () {
      var dump = Module['_fizz_state_dump'];
      return dump && Module['calledRun'] ? JSON.parse(UTF8ToString(dump())) : null;
    },
    // The autoplayer on or off, as ?autoplay=1 switches it on from the start.
    setAutoplay: function (on) {
      var set = Module['calledRun'] ? Module['_fizz_set_autoplay'] : null;
      if (set) set(on ? 1 : 0);
      return !!set;
    },
  };
})();

if (typeof window !== 'undefined') {
  window['fizzlebrook'] = {
    sendMessage: Module['fizz'].sendMessage,
    // The host reads the share picture (and any file the game names) through this.
    readFile: function (path) { return FS.readFile(path); },
    // What the game shows: open screens with their buttons' rectangles in window pixels.
    state: function () { return Module['fizz'].state(); },
    // The autoplayer on or off (while on it holds the pointer, so taps reach nothing).
    setAutoplay: function (on) { return Module['fizz'].setAutoplay(on); },
  };
}
