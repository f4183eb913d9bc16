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
  var storage = { mounted: false, ok: true, syncing: false, again: false, warned: false };

  function lose(why) {
    if (!storage.warned) console.warn('fizzlebrook: saves will not last: ' + why);
    storage.warned = true;
    storage.ok = false;
  }

  function host() {
    var h = typeof window !== 'undefined' ? window['fizzlebrookHost'] : undefined;
    return h && typeof h === 'object' ? h : null;
  }

  // Before main: the data folder (the game's default $XDG_DATA_HOME/fizzlebrook) lives in
  // IndexedDB. The game starts once the stored files are in place, or once storage has failed.
  function loadStorage() {
    ENV['XDG_DATA_HOME'] = DATA;
    FS.mkdir(DATA);
    try {
      if (typeof indexedDB === 'undefined' || !indexedDB) throw new Error('no IndexedDB');
      FS.mount(IDBFS, {}, DATA);
      storage.mounted = true;
    } catch (e) {
      lose(e && e.message ? e.message : String(e));
      return;
    }
    addRunDependency('fizz-data');
    var done = false;
    function finish(err) {
      if (done) return;
      done = true;
      if (err) lose('loading the saved data failed: ' + (err.message || err));
      removeRunDependency('fizz-data');
    }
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
  }

  function flushStorage() {
    if (!storage.mounted || !storage.ok) return;
    if (storage.syncing) {  // one flush at a time; the latest state goes in the next one
      storage.again = true;
      return;
    }
    storage.syncing = true;
    try {
      FS.syncfs(false, function (err) {
        storage.syncing = false;
        if (err) lose('writing to IndexedDB failed: ' + (err.message || err));
        if (storage.again) {
          storage.again = false;
          flushStorage();
        }
      });
    } catch (e) {
      storage.syncing = false;
      lose('writing to IndexedDB failed: ' + (e.message || e));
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
    // The game's state dump (open screens, their buttons in window pixels, the level), read-only.
    state: function () {
      var dump = Module['_fizz_state_dump'];
      return dump ? JSON.parse(UTF8ToString(dump())) : null;
    },
    // The autoplayer on or off, as ?autoplay=1 switches it on from the start.
    setAutoplay: function (on) {
      var set = Module['_fizz_set_autoplay'];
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
