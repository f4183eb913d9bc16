// The page's side of the app's life (engine/platform/lifecycle.cpp), linked in front of the game
// with fizzlebrook_pre.js. It tells the game when the page is hidden, left or unfocused and when a
// host page pauses it or switches its audio, each at once (a hidden page draws no frames, so the
// notice cannot wait for one); it suspends the page's sound itself; it makes the browser's back
// the game's back action; and it tells a host page what the game is doing.
//
// A host page (window.fizzlebrookHost, see engine/platform/web/host_example.html) may follow the
// game with onLifecycle(event), event one of:
//   'loading'    the page's loading screen shows
//   'ready'      the main menu takes input
//   'pause'      the game went away (hidden, unfocused, paused by the host)
//   'resume'     it is back (a level still waits on its pause screen for the player's tap)
//   'audio-off'  every sound is suspended (away, or the host's audio off)
//   'audio-on'   sound goes on
// and drive it with fizzlebrook.pause(), fizzlebrook.resume() and fizzlebrook.setAudio(on);
// fizzlebrook.lifecycle() says where it stands.

Module['fizzLife'] = (function () {
  var HIDDEN = 1, UNFOCUSED = 2, HOST = 4;  // lifecycle.h's Away reasons
  var life = { ready: false, away: false, audio: true, hostPaused: false, hostAudio: true };

  function host() {
    return Module['fizzHost'] ? Module['fizzHost']() : null;
  }

  function tell(event) {
    var h = host();
    if (!h || typeof h['onLifecycle'] !== 'function') return;
    try {
      h['onLifecycle'](event);
    } catch (e) {
      console.error('fizzlebrook: host onLifecycle(' + event + ') failed: ' + e);
    }
  }

  // The game's entry points exist once main has started the engine (they check that too).
  function game(name) {
    var f = Module['_' + name];
    return typeof f === 'function' && typeof runtimeInitialized !== 'undefined' && runtimeInitialized ? f : null;
  }
  function setAway(why, on) {
    if (on) suspendSound();  // at once: the game's own notice may come only with the next frame
    var f = game('fizz_life_away');
    if (f) f(why, on ? 1 : 0);
  }
  function applyHost() {
    var away = game('fizz_life_away'), audio = game('fizz_life_audio');
    if (away) away(HOST, life.hostPaused ? 1 : 0);
    if (audio) audio(life.hostAudio ? 1 : 0);
  }

  // SDL's AudioContext (its audio code keeps it on Module.SDL2).
  function audioContext() {
    var sdl = Module['SDL2'];
    return sdl && sdl.audioContext ? sdl.audioContext : null;
  }
  function suspendSound() {
    var ctx = audioContext();
    if (ctx && ctx.state === 'running' && ctx.suspend) ctx.suspend();
  }
  function resumeSound() {
    var ctx = audioContext();
    if (ctx && ctx.state === 'suspended' && ctx.resume) ctx.resume();
  }

  if (typeof document !== 'undefined' && typeof window !== 'undefined') {
    document.addEventListener('visibilitychange', function () { setAway(HIDDEN, document.hidden); });
    window.addEventListener('pagehide', function () { setAway(HIDDEN, true); });
    window.addEventListener('pageshow', function () { if (!document.hidden) setAway(HIDDEN, false); });
    window.addEventListener('blur', function () { setAway(UNFOCUSED, true); });
    window.addEventListener('focus', function () { setAway(UNFOCUSED, false); });
  }

  // --- the browser's back is the game's back action ------------------------------------------
  // Once the player has touched the page (browsers ignore history entries made without a
  // gesture) one entry of ours stands on top of the page's. The browser's back takes it off and
  // the game gets Escape; when the game has used the back the entry goes back on, and when the
  // screen lets the back leave (the main menu) the page goes back past its own entry.
  var armed = false, fromHistory = false;
  function arm() {
    if (armed || typeof history === 'undefined') return;
    armed = true;
    history.pushState({ fizzlebrook: 1 }, '');
  }
  if (typeof document !== 'undefined' && typeof window !== 'undefined') {
    document.addEventListener('pointerdown', arm, true);
    document.addEventListener('keydown', arm, true);
    window.addEventListener('popstate', function () {
      if (!armed) return;
      armed = false;
      fromHistory = true;
      ['keydown', 'keyup'].forEach(function (t) {
        window.dispatchEvent(new KeyboardEvent(t, { key: 'Escape', code: 'Escape', keyCode: 27, which: 27, bubbles: true }));
      });
    });
  }

  Module['preRun'] = [].concat(Module['preRun'] || [], [function () { tell('loading'); }]);

  return {
    // Called by the game (lifecycle.cpp).
    // The host hears these once the game is ready (the window's first show is no news to it).
    away: function (on) {
      life.away = on;
      if (life.ready) tell(on ? 'pause' : 'resume');
    },
    audio: function (suspended) {
      life.audio = !suspended;
      if (suspended) suspendSound();
      else resumeSound();
      if (life.ready) tell(suspended ? 'audio-off' : 'audio-on');
    },
    back: function (leave) {
      if (!fromHistory) return;  // Escape from the keyboard: nothing to do with the history
      fromHistory = false;
      if (leave) history.back();
      else arm();
    },
    ready: function () {
      life.ready = true;
      applyHost();  // what the host asked for while the game was loading
      tell('ready');
    },
    // Offered to the host page as fizzlebrook.pause() and the others.
    pause: function () {
      life.hostPaused = true;
      setAway(HOST, true);
    },
    resume: function () {
      life.hostPaused = false;
      setAway(HOST, false);
    },
    setAudio: function (on) {
      life.hostAudio = !!on;
      if (!on) suspendSound();
      var f = game('fizz_life_audio');
      if (f) f(on ? 1 : 0);
    },
    state: function () {
      return { state: life.ready ? 'ready' : 'loading', paused: life.away, audio: life.audio,
               hostPaused: life.hostPaused, hostAudio: life.hostAudio };
    },
  };
})();

// What a host page drives (fizzlebrook_pre.js made window.fizzlebrook).
if (typeof window !== 'undefined' && window['fizzlebrook']) {
  window['fizzlebrook']['pause'] = Module['fizzLife'].pause;
  window['fizzlebrook']['resume'] = Module['fizzLife'].resume;
  window['fizzlebrook']['setAudio'] = Module['fizzLife'].setAudio;
  window['fizzlebrook']['lifecycle'] = Module['fizzLife'].state;
}
