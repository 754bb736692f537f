// The web edition of Cosmara XE: the page around the module (web/Main.cpp).
// What this edition does with the saver's rules, in the same rows as the
// other editions' main files (app/Cosmara.cpp, x11/main.cpp,
// wayland/main.cpp) and the README's table of the editions
// (tests/scripts/edition_rows_test.py holds them equal):
//   Started by   the browser; Full screen (the button or the F key) runs it as
//                a saver
//   Ends on      in full screen a key, a mouse button, a touch or the eleventh
//                mouse move, the wheel nothing, back to the page; what ends it
//                comes from the module
//   Frame rate   not shown
//   Settings     the page's address (a link shares them), remembered in the
//                browser's localStorage; the address wins, except on a reload,
//                where the tab's own last choice does; the defaults and the
//                slider's range come from the module
//   A bad value  one in the address is said once, in one line on the panel (a
//                count in the saver's own sentence), and that setting takes its
//                default, not the remembered value; one in the browser's
//                storage takes its default unsaid
//   Pacing       a frame every frame period of the clock (40 ms), when the
//                module says it is due, whatever the display's refresh rate;
//                none while the tab is hidden
// Beside those:
// - The address while the slider moves: written at most every
//   ADDRESS_PERIOD_MS, the last step at the end of its period or when the page
//   is left or hidden (browsers throttle a page that rewrites its address at
//   every step); a #fragment stays.
// - The screen kept awake: a wake lock while full screen, asked for again
//   when the page is shown again.
// - Size: the canvas has the window's size in device pixels; the module
//   draws each frame into memory the canvas reads, and only the changed
//   rectangles are put.
(function () {
  'use strict';

  var STORE_KEY = 'cosmara-settings';
  // This tab's last choice, for a reload.
  var TAB_KEY = 'cosmara-tab-settings';
  // The saver's rules (engine/SaverRules.h) as the module gives them, and the
  // settings a first visit gets; both once the module runs.
  var rules = null;
  var defaults = null;

  var canvas = document.getElementById('sky');
  var context = canvas.getContext('2d', { alpha: false });
  var languages = [];
  var settings = null;
  var image = null; // the module's picture, seen as the canvas's pixels
  var saver = false;
  var running = false; // the module started and the canvas watched

  // What the tests and the benchmark read.
  var state = window.cosmara = {
    frames: 0, firstFrameAt: null, wakeLockHeld: false, messages: [], size: [0, 0], lastRects: 0,
    visibility: [] // [hidden, frames drawn, time] at each change
  };

  function readRules() {
    rules = {
      sliderMin: Module._cosmara_slider_min_stars(),
      sliderMax: Module._cosmara_slider_max_stars()
    };
    defaults = {
      stars: Module._cosmara_default_stars(),
      color: Module._cosmara_default_colored(),
      rotate: Module._cosmara_default_rotating(),
      lang: 'en'
    };
  }

  // One line on the panel. A control character in a value as written (a zero
  // byte from %00, a line break) is shown as its picture (U+2400 on), so that
  // the whole line shows.
  function say(line) {
    line = line.replace(/[\u0000-\u001f\u007f]/g, function (c) {
      return String.fromCharCode(c === '\u007f' ? 0x2421 : 0x2400 + c.charCodeAt(0));
    });
    state.messages.push(line);
    document.getElementById('message').textContent = line;
  }

  function cText(pointer) {
    var end = pointer;
    while (HEAPU8[end]) end++;
    return HEAPU8.subarray(pointer, end);
  }

  // The About texts are Windows-1252 bytes, as the Windows dialog keeps them.
  var ansi = new TextDecoder('windows-1252');
  function about(language, field) { return ansi.decode(cText(Module._cosmara_about(language, field))); }

  function readLanguages() {
    for (var i = 0; i < Module._cosmara_language_count(); i++) {
      languages.push({
        code: about(i, 0), flag: about(i, 1), titleWord: about(i, 2), credit1: about(i, 3), credit2: about(i, 4)
      });
    }
  }

  // A count as the address or the browser's storage wrote it, read by the
  // module's one reading of a count: { count } or { problem }, the saver's
  // sentence. The whole text goes in as UTF-8, zero bytes and all, and the
  // sentence comes back whole by its size.
  var toUtf8 = new TextEncoder();
  var fromUtf8 = new TextDecoder();
  function readCount(text) {
    var bytes = toUtf8.encode(text);
    var at = Module._malloc(bytes.length + 1); // an empty text too gets memory
    HEAPU8.set(bytes, at);
    var answer = Module._cosmara_read_count(at, bytes.length) >> 2;
    Module._free(at);
    var size = HEAPU32[answer + 1];
    if (size === 0) return { count: HEAP32[answer] };
    var sentence = HEAPU32[answer + 2];
    return { problem: fromUtf8.decode(HEAPU8.subarray(sentence, sentence + size)) };
  }

  function parseSettings(source, speak) {
    var result = {};
    var problems = [];
    if (source.stars !== undefined && source.stars !== null) {
      var count = readCount(String(source.stars));
      if (count.problem) problems.push(count.problem);
      else result.stars = count.count;
    }
    ['color', 'rotate'].forEach(function (name) {
      var value = source[name];
      if (value === undefined || value === null) return;
      value = String(value);
      if (value === '0' || value === '1') result[name] = Number(value);
      else problems.push('The ' + name + ' setting "' + value + '" must be 0 or 1');
    });
    if (source.lang !== undefined && source.lang !== null) {
      var code = String(source.lang);
      if (languages.some(function (l) { return l.code === code; })) result.lang = code;
      else problems.push('The language "' + code + '" must be one of ' +
                         languages.map(function (l) { return l.code; }).join(', '));
    }
    if (speak && problems.length) say(problems.join('. ') + '.');
    return result;
  }

  function stored(storage, key) {
    try {
      return JSON.parse(window[storage].getItem(key) || 'null');
    } catch (e) {
      return null;
    }
  }

  function keep(storage, key, value) {
    try {
      window[storage].setItem(key, JSON.stringify(value));
    } catch (e) {
      // Storage switched off: the address still carries the settings.
    }
  }

  function reloaded() {
    var entries = performance.getEntriesByType ? performance.getEntriesByType('navigation') : [];
    return entries.length > 0 && entries[0].type === 'reload';
  }

  // The address wins over what the browser remembers. A value in the address
  // that the page cannot honour is said once and replaced by its default, not
  // by the remembered value: the address asked for something else than that.
  // A remembered value the page cannot honour is the default too, unsaid.
  // A reload's address is the page's own, and it may be behind the tab's last
  // choice: a write the browser dropped, or one it took too late (a reload
  // keeps the address it had when asked, before the page hears of it). So
  // the tab's choice wins there.
  function loadSettings() {
    var query = new URLSearchParams(location.search);
    var fromAddress = {};
    ['stars', 'color', 'rotate', 'lang'].forEach(function (name) {
      if (query.has(name)) fromAddress[name] = query.get(name);
    });
    var tab = reloaded() ? stored('sessionStorage', TAB_KEY) : null;
    if (tab) fromAddress = {};
    var chosen = Object.assign({}, defaults, parseSettings(tab || stored('localStorage', STORE_KEY) || {}, false));
    var asked = parseSettings(fromAddress, true);
    Object.keys(fromAddress).forEach(function (name) {
      chosen[name] = name in asked ? asked[name] : defaults[name];
    });
    return chosen;
  }

  // Browsers throttle a page that rewrites its address on every step of a
  // slide (Chromium drops writes past about 200 in 10 s), and a dropped write
  // would leave an older count in the address. So the storage is written at
  // every change, and the address at once for a click but at most every
  // ADDRESS_PERIOD_MS for the slider's steps, the last step written when its
  // period is over or when the page is left. (A held arrow key ends each
  // step with a change event: writing the address at each would be the
  // flood again.)
  var ADDRESS_PERIOD_MS = 250;
  var addressTimer = 0;
  var addressWrittenAt = -Infinity;

  function writeAddress() {
    clearTimeout(addressTimer);
    addressTimer = 0;
    addressWrittenAt = performance.now();
    var query = new URLSearchParams(location.search);
    query.set('stars', settings.stars);
    query.set('color', settings.color);
    query.set('rotate', settings.rotate);
    query.set('lang', settings.lang);
    try {
      history.replaceState(history.state, '', '?' + query.toString() + location.hash);
    } catch (e) {
      // Refused: the storage still has the settings.
    }
  }

  function keepSettings(paced) {
    keep('localStorage', STORE_KEY, settings);
    keep('sessionStorage', TAB_KEY, settings);
    var since = performance.now() - addressWrittenAt;
    if (!paced || since >= ADDRESS_PERIOD_MS) writeAddress();
    else if (!addressTimer) addressTimer = setTimeout(writeAddress, ADDRESS_PERIOD_MS - since);
  }

  function writeAddressNow() {
    if (addressTimer) writeAddress();
  }
  window.addEventListener('pagehide', writeAddressNow);

  function showLanguage() {
    var language = languages.filter(function (l) { return l.code === settings.lang; })[0];
    document.documentElement.lang = language.code;
    document.getElementById('about-title').textContent = language.titleWord + 'Cosmara XE';
    document.getElementById('credit1').textContent = language.credit1;
    document.getElementById('credit2').textContent = language.credit2;
    var buttons = document.querySelectorAll('#flags button');
    for (var i = 0; i < buttons.length; i++)
      buttons[i].setAttribute('aria-checked', String(buttons[i].dataset.lang === language.code));
  }

  function buildPanel() {
    var flags = document.getElementById('flags');
    languages.forEach(function (language) {
      var button = document.createElement('button');
      button.setAttribute('role', 'radio');
      button.dataset.lang = language.code;
      button.title = language.titleWord + 'Cosmara XE';
      var picture = document.querySelector('#flag-pictures img[data-flag="' + language.flag + '"]');
      if (picture) button.appendChild(picture.cloneNode());
      button.addEventListener('click', function () {
        settings.lang = language.code;
        showLanguage();
        keepSettings();
      });
      flags.appendChild(button);
    });
    document.getElementById('maker').textContent = about(0, 5);
    document.getElementById('contact').textContent = about(0, 6);

    var color = document.getElementById('color');
    var rotate = document.getElementById('rotate');
    var stars = document.getElementById('stars');
    var starsValue = document.getElementById('stars-value');
    color.checked = settings.color === 1;
    rotate.checked = settings.rotate === 1;
    stars.min = rules.sliderMin;
    stars.max = rules.sliderMax;
    stars.value = settings.stars;
    starsValue.textContent = settings.stars;
    color.addEventListener('change', function () {
      settings.color = color.checked ? 1 : 0;
      Module._cosmara_set_colored(settings.color);
      keepSettings();
    });
    rotate.addEventListener('change', function () {
      settings.rotate = rotate.checked ? 1 : 0;
      Module._cosmara_set_rotating(settings.rotate);
      keepSettings();
    });
    stars.addEventListener('input', function () {
      settings.stars = Number(stars.value);
      starsValue.textContent = settings.stars;
      Module._cosmara_set_stars(settings.stars);
      keepSettings(true);
    });

    var panel = document.getElementById('panel');
    var showPanel = document.getElementById('show-panel');
    document.getElementById('hide').addEventListener('click', function () {
      panel.hidden = true;
      showPanel.hidden = false;
    });
    showPanel.addEventListener('click', function () {
      panel.hidden = false;
      showPanel.hidden = true;
    });
    document.getElementById('fullscreen').addEventListener('click', enterSaver);
    showLanguage();
  }

  // The canvas has the window's size in device pixels, so that a star pixel
  // is a screen pixel at any zoom or display scaling.
  function resize(width, height) {
    if (width === state.size[0] && height === state.size[1]) return;
    canvas.width = width;
    canvas.height = height;
    state.size = [width, height];
    image = null;
    if (!Module._cosmara_resize(width, height))
      say('There is no memory for a picture of ' + width + ' x ' + height + ' pixels');
    Module._cosmara_pace_anew();
    // The frames start once the canvas has its size.
    requestTick();
  }

  // A browser without device-pixel boxes: the window's size times the ratio,
  // read again when either changes. A window moved to a screen of another
  // scale changes the ratio and perhaps not the size, so the ratio itself is
  // followed: a query that matches the ratio now, asked anew at each change.
  function followRatio(changed) {
    var query = window.matchMedia && matchMedia('(resolution: ' + devicePixelRatio + 'dppx)');
    if (!query || !query.addEventListener) return;
    query.addEventListener('change', function () {
      changed();
      followRatio(changed);
    }, { once: true });
  }

  function watchSize() {
    running = true;
    var fallback = function () {
      resize(Math.round(window.innerWidth * devicePixelRatio), Math.round(window.innerHeight * devicePixelRatio));
    };
    if (typeof ResizeObserver === 'function') {
      try {
        new ResizeObserver(function (entries) {
          var box = entries[0].devicePixelContentBoxSize;
          if (box && box[0]) resize(box[0].inlineSize, box[0].blockSize);
          else fallback();
        }).observe(canvas, { box: 'device-pixel-content-box' });
        return;
      } catch (e) {
        // No device-pixel boxes: below.
      }
    }
    window.addEventListener('resize', fallback);
    followRatio(fallback);
    fallback();
  }

  // The module's picture as the canvas's pixels, without a copy; seen anew
  // when the module's memory has grown and moved.
  function picture() {
    var pixels = Module._cosmara_pixels();
    if (!pixels) return null;
    if (!image || image.data.buffer !== HEAPU8.buffer) {
      var bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, state.size[0] * state.size[1] * 4);
      image = new ImageData(bytes, state.size[0], state.size[1]);
    }
    return image;
  }

  function drawFrame(now) {
    var rects = Module._cosmara_frame();
    var shown = picture();
    if (!shown) return;
    if (rects < 0) {
      context.putImageData(shown, 0, 0);
    } else {
      var at = Module._cosmara_rects() >> 2;
      for (var i = 0; i < rects; i++, at += 4) {
        var left = HEAP32[at], top = HEAP32[at + 1];
        context.putImageData(shown, 0, 0, left, top, HEAP32[at + 2] - left, HEAP32[at + 3] - top);
      }
    }
    state.lastRects = rects;
    state.frames++;
    if (state.firstFrameAt === null) state.firstFrameAt = now;
  }

  // A frame when the module says one is due, whatever the display's refresh
  // rate; a hidden tab (where the browser holds the callbacks back) draws
  // nothing.
  // Between frames the loop sleeps on a timer until shortly before the next
  // one is due: a callback on every refresh of the display costs the browser
  // a pass through its drawing pipeline each time, for nothing.
  var WAKE_EARLY_MS = 8;
  var timer = 0;
  var tickRequested = false;

  function requestTick() {
    if (tickRequested) return;
    tickRequested = true;
    requestAnimationFrame(tick);
  }

  function tick(now) {
    tickRequested = false;
    if (document.hidden) return;
    if (Module._cosmara_frame_due(now)) drawFrame(performance.now());
    var wait = Module._cosmara_ms_to_next_frame(performance.now()) - WAKE_EARLY_MS;
    clearTimeout(timer);
    if (wait > 0) timer = setTimeout(requestTick, wait);
    else requestTick();
  }

  // A page shown again before the module started (or without one) has no
  // frames to draw yet.
  document.addEventListener('visibilitychange', function () {
    state.visibility.push([document.hidden, state.frames, performance.now()]);
    if (document.hidden) writeAddressNow();
    if (!running) return;
    Module._cosmara_pace_anew();
    clearTimeout(timer);
    if (!document.hidden) requestTick();
    // The browser let the wake lock go when the page was hidden.
    if (!document.hidden && saver && wakeLocks.length === 0) requestWakeLock();
  });

  // The screen kept awake while the page is the saver. Every lock granted is
  // held in wakeLocks until let go; only the newest request is wanted, and a
  // lock granted for any other (one made for a saver that has ended since, or
  // overtaken by a newer one) is let go at once. So leaving and entering full
  // screen quickly, before the browser answers, leaves no lock behind.
  var wakeLocks = [];
  var wakeRequests = 0;
  var wantedRequest = 0; // 0: none is wanted
  state.wakeLockRequests = 0;

  function countLocks() {
    state.wakeLockHeld = wakeLocks.length > 0;
  }

  function requestWakeLock() {
    if (!navigator.wakeLock) {
      say('The screen may sleep: this browser cannot keep it awake');
      return;
    }
    var request = wantedRequest = ++wakeRequests;
    state.wakeLockRequests = wakeRequests;
    navigator.wakeLock.request('screen').then(function (lock) {
      if (request !== wantedRequest) {
        lock.release().catch(function () {});
        return;
      }
      wakeLocks.push(lock);
      lock.addEventListener('release', function () {
        var at = wakeLocks.indexOf(lock);
        if (at >= 0) wakeLocks.splice(at, 1);
        countLocks();
      });
      countLocks();
    }, function (error) {
      if (request === wantedRequest)
        say('The screen may sleep: the browser refused to keep it awake (' + error.message + ')');
    });
  }

  function releaseWakeLocks() {
    wantedRequest = 0;
    wakeLocks.splice(0).forEach(function (lock) { lock.release().catch(function () {}); });
    countLocks();
  }

  function enterSaver() {
    if (saver) return;
    var root = document.documentElement;
    if (!root.requestFullscreen) {
      say('This browser cannot show the page full screen');
      return;
    }
    root.requestFullscreen().catch(function (error) {
      say('The browser refused full screen (' + error.message + ')');
    });
  }

  function leaveSaver() {
    if (document.fullscreenElement) document.exitFullscreen().catch(function () {});
  }

  // The browser says a change of full screen (fullscreenchange) only at a
  // frame after document.fullscreenElement does; on a busy machine a key or a
  // click comes in between, and is taken by what the document shows, not by
  // what was last said.
  function followFullScreen() {
    var now = !!document.fullscreenElement;
    if (now === saver) return;
    saver = now;
    if (saver) Module._cosmara_saver_shown();
    if (saver) requestWakeLock();
    else releaseWakeLocks();
  }
  document.addEventListener('fullscreenchange', followFullScreen);

  document.addEventListener('keydown', function (event) {
    followFullScreen();
    if (saver) {
      event.preventDefault();
      if (Module._cosmara_saver_key()) leaveSaver();
    } else if (running && (event.key === 'f' || event.key === 'F') &&
               !event.ctrlKey && !event.altKey && !event.metaKey &&
               !(event.target instanceof HTMLInputElement && event.target.type !== 'checkbox' &&
                 event.target.type !== 'range')) {
      event.preventDefault();
      enterSaver();
    }
  });
  // The saver runs only once the module does (the F key waits for it, as the
  // panel with its button does), so the module is there to ask.
  function ending(take) {
    return function () {
      followFullScreen();
      if (saver && take()) leaveSaver();
    };
  }
  document.addEventListener('mousedown', ending(function () { return Module._cosmara_saver_button(); }));
  document.addEventListener('touchstart', ending(function () { return Module._cosmara_saver_touch(); }),
                            { passive: true });
  document.addEventListener('mousemove', ending(function () { return Module._cosmara_saver_move(); }));
  document.addEventListener('wheel', ending(function () { return Module._cosmara_saver_wheel(); }),
                            { passive: true });

  function start() {
    readRules();
    readLanguages();
    settings = loadSettings();
    if (!Module._cosmara_start(settings.color, settings.rotate, settings.stars)) {
      say(readCount(String(settings.stars)).problem);
      return;
    }
    // The panel in a task of its own: on a slow machine neither part holds
    // the page up for long.
    setTimeout(function () {
      buildPanel();
      keepSettings();
      watchSize();
    }, 0);
  }

  Module.onRuntimeInitialized = start;
})();
