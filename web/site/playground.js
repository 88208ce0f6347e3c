// The playground page: the controls, the address, the inputs, the clock and the frame loop
// around the plug-in compiled to WebAssembly (kinetra.js). Every decision about motion, time,
// cover, edges and "AI Read" is the plug-in's; this file only plays the host.
//
// The address and dropped files are untrusted: texts from them are set as text, never as
// markup, nothing from them is evaluated, and whatever is too big or broken is refused or cut
// with a message while the page goes on working.
'use strict';

(function () {
  // Indexes of the plug-in's parameters (the order of its parameter table).
  const PROMPT = 0, AI_READ = 1, PRESET = 2, SYNC = 5, MANUAL_BPM = 6, LANGUAGE = 14;
  // "Sync": the host's tempo (here: the one heard), or "Manual BPM".
  const SYNC_HOST = 0, SYNC_MANUAL = 1;
  const LANGUAGES = ['vi', 'en', 'plain'];  // values 0, 1, 2 of "AI Read Language"
  // Address keys of the number parameters.
  const ADDRESS_KEYS = {
    intensity: 'Intensity %', speed: 'Speed', bpm: 'Manual BPM', offset: 'Beat Offset',
    smooth: 'Smooth', edges: 'Edges', mix: 'Mix', freeze: 'Freeze', quality: 'Quality',
  };
  const MAX_ADDRESS = 16384;          // characters after '#'
  const MAX_PROMPT_BYTES = 4000;      // what the plug-in keeps of a prompt
  const MAX_IMAGE_BYTES = 64 << 20;
  const MAX_SIDE = 4096;              // pixels, of an input picture and of the drawing
  const AT_FPS = 30;                  // frames of an at= drawing, as `kinetra render` steps
  const MAX_AT_SECONDS = 600;
  // The drawing follows the picture's displayed size: CSS pixels times the device's pixel
  // ratio (at most 2), scaled down while frames come late and up again once they keep time.
  const MAX_PIXEL_RATIO = 2;
  const MIN_SIDE = 16;
  const MIN_SCALE = 0.25;
  const LATE_MS = 1000 / 24;          // a frame interval this long is late
  const EASY_MS = 1000 / 50;          // and this short leaves room to draw more
  const WINDOW_FRAMES = 20;           // frames judged together, or as many as a second holds
  const WINDOW_MS = 1000;
  const MIN_WINDOW_FRAMES = 3;
  const SILENT_SECONDS = 4;           // listening: a break this long without a beat is shown

  const page = {
    module: null,
    drawing: false,     // WebGL 2 is there and the plug-in draws
    parameters: [],     // the parameter table, from the plug-in
    byName: {},
    width: 1280, height: 720,
    exactSize: null,    // size= of the address: {w, h}, drawn as given
    scale: 1,           // of the displayed size, while frames come late
    intervals: [],      // recent frame intervals in ms
    lastFrame: 0,
    source: 'card',     // 'card', 'image', 'video', 'camera'
    preset: 0,          // the preset whose prompt is in force, 0 when typed
    start: 0,
    stopped: false,
    pageBeats: 0,       // the page clock's beats, for the beat indicator
    taps: [],
    addressTimer: 0,
    faults: new Set(),  // frame-loop errors already reported
  };

  const $ = (id) => document.getElementById(id);

  // Sets an element's text; a frame calls it, so an unchanged text is not written again.
  function show(id, text) {
    const node = $(id);
    if (node.textContent !== text) node.textContent = text;
  }

  // The message line: one problem a line, each said once.
  function say(...lines) {
    const message = $('message');
    message.textContent = lines.filter(Boolean).join('\n');
    message.hidden = !message.textContent;
  }

  function utf8Length(text) {
    return new TextEncoder().encode(text).length;
  }

  // `text` cut to what the plug-in keeps, at a character's border.
  function fitPrompt(text) {
    if (text.length * 3 <= MAX_PROMPT_BYTES || utf8Length(text) <= MAX_PROMPT_BYTES) return text;
    const bytes = new TextEncoder().encode(text.slice(0, MAX_PROMPT_BYTES));
    let end = Math.min(bytes.length, MAX_PROMPT_BYTES);
    while (end > 0 && (bytes[end] & 0xC0) === 0x80) --end;  // not inside a character
    return new TextDecoder().decode(bytes.subarray(0, end));
  }

  // The plug-in's calls. Texts go through a block of the heap, however long they are.
  let api = null;
  function bind(module) {
    const withText = (text, use) => {
      const size = module.lengthBytesUTF8(text) + 1;
      const at = module._malloc(size);
      if (!at) throw new Error('out of memory for a text of ' + size + ' bytes');
      try {
        module.stringToUTF8(text, at, size);
        return use(at);
      } finally {
        module._free(at);
      }
    };
    const start = module.cwrap('kntWebStart', 'number', ['number', 'number', 'number']);
    const setText = module.cwrap('kntWebSetText', 'number', ['number', 'number']);
    api = {
      start: (canvas, w, h) => withText(canvas, (at) => start(at, w, h)),
      setValue: module.cwrap('kntWebSetValue', 'number', ['number', 'number']),
      setText: (index, text) => withText(text, (at) => setText(index, at)),
      value: module.cwrap('kntWebValue', 'number', ['number']),
      text: module.cwrap('kntWebText', 'string', ['number']),
      parameters: module.cwrap('kntWebParameters', 'string', []),
      input: module.cwrap('kntWebInput', 'number', ['number', 'number', 'number']),
      upload: module.cwrap('kntWebUploadSource', 'number', []),
      draw: module.cwrap('kntWebDraw', 'number', ['number', 'number', 'number']),
      beat: module.cwrap('kntWebBeat', 'number', ['number', 'number']),
      listen: module.cwrap('kntWebListen', 'number', ['number']),
      listenSamples: module.cwrap('kntWebListenSamples', 'number', ['number']),
      listenFeed: module.cwrap('kntWebListenFeed', 'number', ['number']),
      listenBpm: module.cwrap('kntWebListenBpm', 'number', []),
      listenStop: module.cwrap('kntWebListenStop', null, []),
    };
  }

  // ---- The address ---------------------------------------------------------------------

  // The range a parameter keeps: what the plug-in stores for a number set from outside.
  function keptRange(p) {
    if (p.type === 'option') return [0, p.elements.length - 1];
    if (p.type === 'boolean') return [0, 1];
    return [p.keptMin, p.keptMax];
  }

  // A key of a link in quotes, a long one shortened.
  const quoted = (key) => '"' + (key.length > 40 ? key.slice(0, 40) + '…' : key) + '"';

  // The settings an address holds, each checked; `problems` says, a line each, what was left
  // out, changed or cut.
  function readAddress(hash) {
    const settings = {}, problems = [];
    const said = new Set();  // keys with a problem said: one line a key
    const problem = (key, text) => {
      if (said.has(key)) return;
      said.add(key);
      problems.push(text);
    };
    const text = hash.replace(/^#/, '');
    if (text.length > MAX_ADDRESS) {
      problems.push('This link is too long to open (over ' + MAX_ADDRESS +
        ' characters); the playground keeps what it shows.');
      return {settings, problems};
    }
    for (const part of text.split('&')) {
      try {
        decodeURIComponent(part.replace(/\+/g, ' '));
      } catch (e) {
        const key = part.split('=')[0];
        problem(key, 'The link\'s ' + quoted(key) + ' has a broken %-code (a "%" that does not start a whole ' +
          'character); it was read as well as it could be.');
      }
    }
    const params = new URLSearchParams(text);
    const number = (key) => {
      const raw = params.get(key);
      const value = Number(raw);
      if (raw.trim() !== '' && Number.isFinite(value)) return value;
      problem(key, 'The link\'s ' + quoted(key) + ' is not a number and was left out.');
      return undefined;
    };
    if (params.has('prompt')) {
      settings.prompt = fitPrompt(params.get('prompt'));
      if (settings.prompt !== params.get('prompt')) {
        problem('prompt', 'The link\'s prompt is longer than the ' + MAX_PROMPT_BYTES + ' bytes the plug-in keeps; ' +
          'it was cut after ' + settings.prompt.length + ' characters.');
      }
    }
    if (params.has('lang')) {
      if (LANGUAGES.includes(params.get('lang'))) settings.lang = params.get('lang');
      else problem('lang', 'The link\'s "lang" is not vi, en or plain and was left out.');
    }
    if (params.has('preset')) {
      const preset = number('preset'), count = page.byName.Preset.elements.length - 1;
      if (Number.isInteger(preset) && preset >= 1 && preset <= count) settings.preset = preset;
      else if (preset !== undefined) problem('preset', 'The link names preset ' + preset + '; the presets go from 1 to ' +
        count + '.');
    }
    if (params.has('at')) {
      const at = number('at');
      if (at !== undefined && at >= 0) settings.at = at;
      else if (at !== undefined) problem('at', 'The link\'s "at" is a time before 0 and was left out.');
    }
    if (params.has('size')) {
      settings.size = readSize(params.get('size'));
      if (!settings.size) problem('size', 'The link\'s "size" is not WIDTHxHEIGHT within 16..4096 and was left out.');
    }
    for (const [key, name] of Object.entries(ADDRESS_KEYS)) {
      if (!params.has(key)) continue;
      const value = number(key);
      if (value === undefined) continue;
      const [lo, hi] = keptRange(page.byName[name]);
      settings[key] = Math.min(hi, Math.max(lo, value));
      if (settings[key] !== value) {
        problem(key, 'The link\'s ' + quoted(key) + ' is ' + value + ', beyond "' + name + '" (' + lo + ' to ' + hi +
          '); ' + settings[key] + ' is used.');
      }
    }
    return {settings, problems};
  }

  function readSize(text) {
    const match = /^(\d{1,4})x(\d{1,4})$/.exec(text);
    if (!match) return undefined;
    const w = Number(match[1]), h = Number(match[2]);
    return w >= MIN_SIDE && h >= MIN_SIDE && w <= MAX_SIDE && h <= MAX_SIDE ? {w, h} : undefined;
  }

  // The address of the look in force (prompt or preset, language, changed settings).
  function lookAddress() {
    const params = new URLSearchParams();
    if (page.preset) params.set('preset', String(page.preset));
    else params.set('prompt', api.text(PROMPT));
    params.set('lang', LANGUAGES[api.value(LANGUAGE)] || 'vi');
    for (const [key, name] of Object.entries(ADDRESS_KEYS)) {
      const p = page.byName[name];
      const value = api.value(p.index);
      if (key === 'bpm' || value !== p.default) params.set(key, String(+value.toFixed(3)));
    }
    if (page.exactSize) params.set('size', page.exactSize.w + 'x' + page.exactSize.h);
    return '#' + params.toString().replace(/\+/g, '%20');
  }

  function writeAddressNow() {
    clearTimeout(page.addressTimer);
    history.replaceState(null, '', lookAddress());
  }

  function writeAddress() {
    clearTimeout(page.addressTimer);
    page.addressTimer = setTimeout(writeAddressNow, 250);
  }

  // A link opened in the page, at the start or later in the same tab: its look replaces the
  // one shown, and what it could not give is said.
  function openLink(hash) {
    clearTimeout(page.addressTimer);
    const {settings, problems} = readAddress(hash);
    applySettings(settings);
    say(...problems);
    if (settings.size) drawExactly(settings.size);
    return settings;
  }

  // ---- Controls ------------------------------------------------------------------------

  function refreshRead() {
    $('ai-read').textContent = api.text(AI_READ);
  }

  function setPrompt(text) {
    api.setText(PROMPT, text);
    refreshRead();
  }

  // One control per number parameter, made from the plug-in's table; `shown` updates it.
  // Sliders cover what the plug-in keeps, so a value typed elsewhere sits where it is.
  function makeControl(p) {
    const row = document.createElement('div');
    row.className = 'parameter';
    const label = document.createElement('label');
    label.textContent = p.name;
    label.title = p.meaning;
    const out = document.createElement('output');
    let control;
    if (p.type === 'option') {
      control = document.createElement('select');
      p.elements.forEach((name, i) => {
        const option = new Option(name, String(i));
        if (p.prompts && i > 0) option.title = p.prompts[i - 1];
        control.add(option);
      });
    } else if (p.type === 'boolean') {
      control = document.createElement('input');
      control.type = 'checkbox';
    } else if (p.type === 'event') {
      control = document.createElement('button');
      control.type = 'button';
      control.textContent = p.name;
    } else {
      control = document.createElement('input');
      control.type = 'range';
      control.min = p.keptMin;
      control.max = p.keptMax;
      control.step = 'any';  // a value from a link or a tap sits exactly where it is
    }
    control.id = 'param-' + p.index;
    control.title = p.meaning;
    label.htmlFor = control.id;
    row.append(label, control);
    if (p.type === 'standard') row.append(out);
    p.shown = () => {
      const value = api.value(p.index);
      if (p.type === 'boolean') control.checked = value > 0.5;
      else if (p.type !== 'event') control.value = String(value);
      if (p.type === 'standard') out.textContent = String(+value.toFixed(2));
    };
    control.addEventListener(p.type === 'event' ? 'click' : 'input', () => changed(p, control));
    return row;
  }

  function changed(p, control) {
    if (p.type === 'event') {
      api.setValue(p.index, 1);  // a press: the rising edge acts, the release makes it ready again
      api.setValue(p.index, 0);
      return;
    }
    const value = p.type === 'boolean' ? (control.checked ? 1 : 0) : Number(control.value);
    if (p.index === PRESET) return choosePreset(value);
    api.setValue(p.index, value);
    p.shown();
    writeAddress();
  }

  function choosePreset(number) {
    api.setValue(PRESET, number);
    page.preset = number;
    $('prompt').value = api.text(PROMPT);
    refreshRead();
    page.byName.Preset.shown();
    writeAddress();
  }

  // The presets with what they do: their prompts, and the keys of the first ten.
  function listPresets() {
    const list = $('preset-list');
    page.byName.Preset.prompts.forEach((prompt, i) => {
      const item = document.createElement('li');
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = page.byName.Preset.elements[i + 1];
      if (i < 10) button.title = 'Key ' + ((i + 1) % 10);
      button.addEventListener('click', () => choosePreset(i + 1));
      const words = document.createElement('span');
      words.className = 'hint';
      words.textContent = prompt;
      item.append(button, ' ', words);
      list.append(item);
    });
  }

  function buildControls() {
    page.parameters = JSON.parse(api.parameters());
    const box = $('parameters');
    page.parameters.forEach((p, index) => {
      p.index = index;
      page.byName[p.name] = p;
      // The prompt, its reading and its language have controls of their own; "Sync" is the
      // page's clock control, which sets it.
      if (index === PROMPT || index === AI_READ || index === LANGUAGE || index === SYNC) return;
      box.append(makeControl(p));
      p.shown();
    });
    listPresets();
    $('prompt').addEventListener('input', () => {
      const box = $('prompt');
      const kept = fitPrompt(box.value);
      if (kept !== box.value) {
        box.value = kept;
        say('The prompt is cut to the ' + MAX_PROMPT_BYTES + ' bytes the plug-in keeps (' + kept.length +
          ' characters).');
      }
      page.preset = 0;
      setPrompt(kept);
      writeAddress();
    });
    $('lang').addEventListener('change', () => {
      api.setValue(LANGUAGE, LANGUAGES.indexOf($('lang').value));
      refreshRead();
      writeAddress();
    });
    $('tap').addEventListener('click', tap);
    $('clock').addEventListener('change', () => chooseClock($('clock').value));
    api.setValue(SYNC, SYNC_MANUAL);
  }

  // Tap tempo: the mean of the last taps' intervals; a pause of two seconds starts anew.
  // While listening, a tap says where the bar starts instead: the beat nearest the tap is 1.
  function tap() {
    const now = performance.now();
    if (listener.on) {
      listener.markDownbeat();
      $('tap-bpm').textContent = 'bar starts here';
      return;
    }
    const taps = page.taps;
    if (taps.length && now - taps[taps.length - 1] > 2000) taps.length = 0;
    taps.push(now);
    if (taps.length > 8) taps.shift();
    if (taps.length < 2) {
      $('tap-bpm').textContent = 'tap again…';
      return;
    }
    const bpm = 60000 * (taps.length - 1) / (taps[taps.length - 1] - taps[0]);
    api.setValue(MANUAL_BPM, bpm);
    page.byName['Manual BPM'].shown();
    $('tap-bpm').textContent = api.value(MANUAL_BPM).toFixed(1) + ' bpm';
    writeAddress();
  }

  // Applies an address's settings to the plug-in and the controls.
  function applySettings(settings) {
    if (settings.prompt !== undefined) {
      api.setText(PROMPT, settings.prompt);
      page.preset = 0;
    }
    if (settings.preset !== undefined) {
      api.setValue(PRESET, settings.preset);
      page.preset = settings.preset;
    }
    if (settings.lang) api.setValue(LANGUAGE, LANGUAGES.indexOf(settings.lang));
    for (const [key, name] of Object.entries(ADDRESS_KEYS))
      if (settings[key] !== undefined) api.setValue(page.byName[name].index, settings[key]);
    $('prompt').value = api.text(PROMPT);
    $('lang').value = LANGUAGES[api.value(LANGUAGE)] || 'vi';
    page.parameters.forEach((p) => p.shown && p.shown());
    refreshRead();
  }

  // ---- Keys ----------------------------------------------------------------------------

  // Outside the text fields: digits choose presets 1 to 10 (0 is 10), T or Space taps,
  // F toggles fullscreen, R recording.
  function onKey(e) {
    if (e.ctrlKey || e.metaKey || e.altKey || e.repeat) return;
    const target = e.target;
    if (target.closest && target.closest('textarea, input, select, [contenteditable]')) return;
    const key = e.key.toLowerCase();
    if (/^[0-9]$/.test(key)) {
      const number = key === '0' ? 10 : Number(key);
      if (number < page.byName.Preset.elements.length) choosePreset(number);
    } else if (key === 't' || (key === ' ' && target.tagName !== 'BUTTON')) {
      tap();
    } else if (key === 'f' && page.drawing) {
      toggleFullscreen();
    } else if (key === 'r' && page.drawing) {
      toggleRecording();
    } else {
      return;
    }
    e.preventDefault();
  }

  // ---- Inputs --------------------------------------------------------------------------

  function useTestCard() {
    stopCamera();
    page.module.pageSource = null;
    page.source = 'card';
    $('input-name').textContent = 'Input: test card';
    return api.input(page.width, page.height, 1) !== 0;
  }

  // Makes `source` (an image bitmap or a playing video) the input, w x h pixels.
  function useSource(source, w, h, kind, name) {
    if (w < 1 || h < 1 || w > MAX_SIDE || h > MAX_SIDE || !api.input(w, h, 0)) {
      say('The ' + kind + ' is ' + w + 'x' + h + ' pixels; the playground takes up to ' + MAX_SIDE +
        ' on a side.');
      useTestCard();
      return;
    }
    page.module.pageSource = source;
    page.source = kind;
    if (!api.upload()) {
      say('The browser would not hand over the pictures of this ' + kind + '.');
      useTestCard();
      return;
    }
    $('input-name').textContent = 'Input: ' + name;
    say('');
  }

  async function openFile(file) {
    if (!file || !page.drawing) return;
    const kind = file.type.startsWith('video/') ? 'video' : 'image';
    if (kind === 'image') return openImage(file);
    const video = $('video');
    stopCamera();
    video.onloadeddata = () => useSource(video, video.videoWidth, video.videoHeight, 'video', file.name);
    video.onerror = () => {
      say('"' + file.name + '" could not be played as a video.');
      useTestCard();
    };
    if (video.src) URL.revokeObjectURL(video.src);
    video.src = URL.createObjectURL(file);
    video.play().catch(() => {});
  }

  async function openImage(file) {
    if (file.size > MAX_IMAGE_BYTES) {
      say('"' + file.name + '" is larger than 64 MB; choose a smaller image.');
      return;
    }
    let bitmap;
    try {
      bitmap = await createImageBitmap(file);
      const scale = Math.min(1, MAX_SIDE / Math.max(bitmap.width, bitmap.height));
      if (scale < 1) {
        const w = Math.max(1, Math.round(bitmap.width * scale)), h = Math.max(1, Math.round(bitmap.height * scale));
        bitmap.close();
        bitmap = await createImageBitmap(file, {resizeWidth: w, resizeHeight: h, resizeQuality: 'high'});
      }
    } catch (e) {
      say('"' + file.name + '" could not be read as an image or a video.');
      return;
    }
    stopCamera();
    useSource(bitmap, bitmap.width, bitmap.height, 'image', file.name);
  }

  async function openCamera() {
    if (!page.drawing) return;
    let stream;
    try {
      stream = await navigator.mediaDevices.getUserMedia({video: true, audio: false});
    } catch (e) {
      say('The webcam is not available here (' + (e && e.name ? e.name : 'refused') + ').');
      return;
    }
    stopCamera();
    const video = $('video');
    video.onloadeddata = () => useSource(video, video.videoWidth, video.videoHeight, 'camera', 'webcam');
    video.onerror = null;
    video.srcObject = stream;
    video.play().catch(() => {});
  }

  function stopCamera() {
    const video = $('video');
    if (video.srcObject) video.srcObject.getTracks().forEach((t) => t.stop());
    video.srcObject = null;
    video.onloadeddata = null;
  }

  function wireInputs() {
    $('input-card').addEventListener('click', () => { useTestCard(); say(''); });
    $('input-file').addEventListener('change', (e) => openFile(e.target.files[0]));
    $('input-camera').addEventListener('click', openCamera);
    const frame = $('view-frame');
    frame.addEventListener('dragover', (e) => { e.preventDefault(); frame.classList.add('dragging'); });
    frame.addEventListener('dragleave', () => frame.classList.remove('dragging'));
    frame.addEventListener('drop', (e) => {
      e.preventDefault();
      frame.classList.remove('dragging');
      openFile(e.dataTransfer.files[0]);
    });
  }

  // ---- The drawing's size --------------------------------------------------------------

  // The displayed size in device pixels (the device's ratio capped), within the drawing's
  // bounds.
  function displayedSize() {
    const rect = $('view').getBoundingClientRect();
    const ratio = Math.min(window.devicePixelRatio || 1, MAX_PIXEL_RATIO);
    let w = rect.width * ratio, h = rect.height * ratio;
    const fit = Math.min(1, MAX_SIDE / Math.max(w, h, 1));
    w = Math.max(MIN_SIDE, Math.round(w * fit));
    h = Math.max(MIN_SIDE, Math.round(h * fit));
    return {w, h};
  }

  // size= of a link: the drawing is exactly that size, and the picture is shown in its shape.
  function drawExactly(size) {
    page.exactSize = size;
    $('view-frame').style.aspectRatio = size.w + ' / ' + size.h;
  }

  function resizeDrawing(w, h) {
    if (w === page.width && h === page.height) return;
    page.width = w;
    page.height = h;
    $('view').width = w;
    $('view').height = h;
    if (page.source === 'card') api.input(w, h, 1);  // the card is drawn at the output's size
  }

  // Follows the displayed size, scaled down while frames come late (the median interval of
  // a window of frames beyond LATE_MS) and back up while they are quick. A recording keeps
  // the size it started with, so that its frames are all of one size.
  function fitDrawing(interval) {
    if (page.exactSize) {
      resizeDrawing(page.exactSize.w, page.exactSize.h);
      show('draw-size', 'Drawing ' + page.width + '×' + page.height + ' (size= of the link)');
      return;
    }
    if (recording.recorder) {
      show('draw-size', 'Drawing ' + page.width + '×' + page.height + ' while recording');
      return;
    }
    if (interval > 0 && !document.hidden) page.intervals.push(interval);
    const judged = page.intervals.length;
    if (judged >= WINDOW_FRAMES ||
        (judged >= MIN_WINDOW_FRAMES && page.intervals.reduce((a, b) => a + b, 0) >= WINDOW_MS)) {
      const sorted = page.intervals.sort((a, b) => a - b);
      const median = sorted[sorted.length >> 1];
      page.intervals = [];
      if (median > LATE_MS && page.scale > MIN_SCALE) page.scale = Math.max(MIN_SCALE, page.scale * 0.75);
      else if (median < EASY_MS && page.scale < 1) page.scale = Math.min(1, page.scale / 0.75);
    }
    const full = displayedSize();
    resizeDrawing(Math.max(MIN_SIDE, Math.round(full.w * page.scale)),
      Math.max(MIN_SIDE, Math.round(full.h * page.scale)));
    show('draw-size', 'Drawing ' + page.width + '×' + page.height +
      (page.scale < 1 ? ' of ' + full.w + '×' + full.h + ' (frames came late)' : ''));
  }

  // ---- Fullscreen ----------------------------------------------------------------------

  // The picture alone, on another screen when the browser knows of one and may use it,
  // else on this one.
  async function toggleFullscreen() {
    if (document.fullscreenElement) return document.exitFullscreen();
    const view = $('view-frame');
    let screen;
    if (window.getScreenDetails) {
      try {
        const details = await window.getScreenDetails();
        screen = details.screens.find((s) => s !== details.currentScreen);
      } catch (e) {
        screen = undefined;  // not allowed: this screen
      }
    }
    try {
      await view.requestFullscreen(screen ? {screen, navigationUI: 'hide'} : {navigationUI: 'hide'});
    } catch (e) {
      say('The browser would not show the picture fullscreen (' + (e && e.name ? e.name : 'refused') + ').');
    }
  }

  // ---- Recording -----------------------------------------------------------------------

  const recording = {recorder: null, chunks: [], started: 0, timer: 0};

  function recordingType() {
    return ['video/webm;codecs=vp9,opus', 'video/webm;codecs=vp8,opus', 'video/webm']
      .find((type) => window.MediaRecorder && MediaRecorder.isTypeSupported(type));
  }

  // Records the picture, and the sound heard while listening, with the browser's recorder;
  // stopping saves a WebM file.
  function toggleRecording() {
    if (recording.recorder) return recording.recorder.stop();
    const type = recordingType();
    if (!type) {
      say('This browser cannot record WebM video.');
      return;
    }
    const stream = $('view').captureStream(30);
    if (listener.on) listener.stream.getAudioTracks().forEach((track) => stream.addTrack(track));
    const recorder = new MediaRecorder(stream, {mimeType: type});
    recording.recorder = recorder;
    recording.chunks = [];
    recorder.ondataavailable = (e) => { if (e.data.size) recording.chunks.push(e.data); };
    recorder.onstop = () => {
      clearInterval(recording.timer);
      recording.recorder = null;
      $('record').textContent = 'Record';
      $('record').classList.remove('on');
      const file = new Blob(recording.chunks, {type: 'video/webm'});
      recording.chunks = [];
      saveFile(file, 'kinetra-' + new Date().toISOString().replace(/[:.]/g, '-').slice(0, 19) + '.webm');
    };
    recorder.start(1000);
    recording.started = performance.now();
    $('record').classList.add('on');
    const tick = () => {
      const s = Math.floor((performance.now() - recording.started) / 1000);
      $('record').textContent = 'Stop ' + Math.floor(s / 60) + ':' + String(s % 60).padStart(2, '0');
    };
    tick();
    recording.timer = setInterval(tick, 500);
  }

  function saveFile(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.hidden = true;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    document.documentElement.dataset.recorded = String(blob.size);
  }

  // ---- Sharing -------------------------------------------------------------------------

  async function copyLink() {
    writeAddressNow();
    try {
      await navigator.clipboard.writeText(location.href);
      $('share').textContent = 'Link copied';
    } catch (e) {
      $('share').textContent = 'Copy the address bar';
    }
    setTimeout(() => { $('share').textContent = 'Copy link'; }, 2000);
  }

  // ---- Listening -----------------------------------------------------------------------

  // The beat heard from the microphone or line in, as aubio's tracker (in the module) finds
  // it. Samples come from an audio worklet (listener.js) in blocks stamped with their place
  // on the audio clock; a beat's time is its sample's place. Between beats the clock runs on
  // at the heard tempo; bars are counted in fours from the beat the listener calls 1, which a
  // tap moves to the beat nearest it.
  const listener = {
    on: false,
    stream: null, context: null, node: null,
    rate: 0,
    fed: 0,                  // samples given to the tracker
    lastBeat: null,          // audio-clock seconds of the last beat heard
    beatNumber: 0,           // its number, counted from the first beat heard
    bpm: 0,
    downbeat: 0,             // the number of a beat that starts a bar

    // Beats at audio-clock second t, counted like beatNumber. When no beat comes (a break)
    // the clock runs on at the last tempo heard, as the plug-in's does when a host falls silent.
    position(t) {
      return this.beatNumber + (t - this.lastBeat) * this.bpm / 60;
    },

    markDownbeat() {
      if (this.lastBeat === null) return;
      this.downbeat = Math.round(this.position(this.context.currentTime));
    },

    feed(block) {
      const samples = block.samples;
      const at = api.listenSamples(samples.length);
      page.module.HEAPF32.set(samples, at >> 2);
      const beat = api.listenFeed(samples.length);
      // The block's first sample is at block.frame on the audio clock, and sample `fed` of
      // the tracker; a beat is placed from there.
      const origin = block.frame - this.fed;
      this.fed += samples.length;
      if (beat < 0) return;
      const t = (beat + origin) / this.rate;
      const bpm = api.listenBpm();
      if (!(bpm > 1 && bpm < 1000)) return;
      // Beats the tracker left out (a break, a silent step) are counted, so the bar goes on.
      const since = this.lastBeat === null ? 0 : Math.max(1, Math.round((t - this.lastBeat) * bpm / 60));
      this.beatNumber += since;
      this.lastBeat = t;
      this.bpm = bpm;
    },
  };

  async function startListening() {
    if (!navigator.mediaDevices || !window.AudioWorkletNode) throw new Error('no audio input in this browser');
    const stream = await navigator.mediaDevices.getUserMedia({
      audio: {echoCancellation: false, noiseSuppression: false, autoGainControl: false}, video: false});
    const context = new AudioContext();
    try {
      await context.audioWorklet.addModule('listener.js');
      const node = new AudioWorkletNode(context, 'kinetra-listener', {numberOfOutputs: 0});
      context.createMediaStreamSource(stream).connect(node);
      if (!api.listen(context.sampleRate)) throw new Error('the beat tracker could not start');
      Object.assign(listener, {on: true, stream, context, node, rate: context.sampleRate, fed: 0,
        lastBeat: null, beatNumber: 0, bpm: 0, downbeat: 0});
      node.port.onmessage = (e) => listener.feed(e.data);
      // A microphone unplugged or taken away ends the listening; the page's clock takes over.
      stream.getAudioTracks().forEach((track) => track.addEventListener('ended', () => {
        if (listener.stream !== stream || !listener.on) return;
        $('clock').value = 'page';
        chooseClock('page');
        say('The microphone stopped; the page keeps its own clock.');
      }));
      await context.resume();
    } catch (e) {
      stream.getTracks().forEach((track) => track.stop());
      context.close();
      throw e;
    }
  }

  function stopListening() {
    if (!listener.on) return;
    listener.on = false;
    listener.node.port.onmessage = null;
    listener.stream.getTracks().forEach((track) => track.stop());
    listener.context.close();
    api.listenStop();
  }

  // Why the browser gave no sound, in words, by the name of its refusal.
  const LISTEN_REFUSALS = {
    NotAllowedError: 'the microphone was not allowed',
    NotFoundError: 'no microphone or line in was found',
    NotReadableError: 'the microphone is in use or broken',
    SecurityError: 'the page is not served from a secure address',
  };

  // The page's clock: its own (Manual BPM, tap tempo) or the beat heard.
  async function chooseClock(kind) {
    if (kind === 'listen') {
      $('clock-state').textContent = 'asking for the microphone…';
      try {
        await startListening();
      } catch (e) {
        $('clock').value = 'page';
        $('clock-state').textContent = '';
        say('Listening is not possible here: ' + (LISTEN_REFUSALS[e && e.name] || (e && e.message) || 'refused') +
          '. The page keeps its own clock.');
        return;
      }
      api.setValue(SYNC, SYNC_HOST);
      $('clock-state').textContent = 'listening…';
    } else {
      stopListening();
      api.setValue(SYNC, SYNC_MANUAL);
      $('clock-state').textContent = '';
    }
    $('tap').textContent = kind === 'listen' ? 'Tap on 1' : 'Tap tempo';
  }

  // Sends the heard beat to the plug-in as a host does each frame (SET_BEATINFO), and shows
  // the beat of the bar: the heard one, or the page clock's.
  function showBeat(dt) {
    let beat;
    if (listener.on && listener.lastBeat !== null) {
      const position = listener.position(listener.context.currentTime) - listener.downbeat;
      const inBar = ((position % 4) + 4) % 4;
      api.beat(listener.bpm, inBar / 4);
      beat = Math.floor(inBar);
      const silent = listener.context.currentTime - listener.lastBeat;
      show('clock-state', listener.bpm.toFixed(1) + ' bpm heard · bar ' + (Math.floor(position / 4) + 1) +
        ' · beat ' + (beat + 1) + (silent > SILENT_SECONDS ? ' · no beat heard for ' + Math.floor(silent) + ' s' : ''));
    } else if (!listener.on) {
      page.pageBeats += dt * api.value(MANUAL_BPM) / 60;
      beat = Math.floor(page.pageBeats) % 4;
    }
    const dots = $('beat').children;
    for (let i = 0; i < 4; ++i) dots[i].className = i === beat ? 'on' : '';
  }

  // ---- Frames --------------------------------------------------------------------------

  // One frame; the next is asked for first, so that an error in this one (said once) never
  // stops the picture.
  function frame(now) {
    if (page.stopped) return;
    requestAnimationFrame(frame);
    const interval = page.lastFrame ? now - page.lastFrame : 0;
    page.lastFrame = now;
    try {
      fitDrawing(interval);
      showBeat(interval / 1000);
      const video = $('video');
      if ((page.source === 'video' || page.source === 'camera') && video.readyState >= 2) api.upload();
      api.draw((now - page.start) / 1000, page.width, page.height);
    } catch (e) {
      const text = String(e && e.message ? e.message : e);
      if (!page.faults.has(text)) {
        page.faults.add(text);
        say('A frame failed (' + text + '); the playground goes on.');
      }
    }
  }

  // Draws `beats` of musical time on the test card as `kinetra render` does (a frame every
  // 1/30 s from 0, the last one exactly at that time), then stops.
  function drawAt(beats) {
    const seconds = beats * 60 / api.value(MANUAL_BPM);
    if (!(seconds <= MAX_AT_SECONDS)) {
      say('at=' + beats + ' lies beyond ' + MAX_AT_SECONDS + ' seconds; the playground plays instead.');
      return false;
    }
    const frames = Math.floor(seconds * AT_FPS + 1e-9);
    for (let n = 0; n <= frames; ++n) api.draw(n / AT_FPS, page.width, page.height);
    if (frames / AT_FPS !== seconds) api.draw(seconds, page.width, page.height);
    page.stopped = true;
    document.documentElement.dataset.drawn = String(beats);
    return true;
  }

  function play(settings) {
    if (page.exactSize) resizeDrawing(page.exactSize.w, page.exactSize.h);
    if (settings.at !== undefined && drawAt(settings.at)) return;
    if (page.stopped || !page.start) {
      page.stopped = false;
      page.start = performance.now();
      page.lastFrame = 0;
      requestAnimationFrame(frame);
    }
  }

  // ---- Start ---------------------------------------------------------------------------

  // The picture: WebGL 2, the effect's shaders and the test card. It blocks for a moment
  // (seconds on a machine without a GPU), so it starts after "AI Read" has been painted.
  function startPicture(settings) {
    ({w: page.width, h: page.height} = page.exactSize || displayedSize());
    $('view').width = page.width;
    $('view').height = page.height;
    page.drawing = api.start('#view', page.width, page.height) === 1;
    $('starting').hidden = true;
    if (!page.drawing) {
      $('view-frame').hidden = true;
      document.querySelectorAll('.clock, .tempo').forEach((node) => { node.hidden = true; });
      say('This browser offers no WebGL 2, so the playground cannot draw here; AI Read still reads ' +
        'your prompt. Try a current Chrome, Edge, Firefox or Safari.');
      document.documentElement.dataset.state = 'no-webgl2';
      return;
    }
    $('toolbar').hidden = false;
    $('inputs').hidden = false;
    wireInputs();
    $('fullscreen').addEventListener('click', toggleFullscreen);
    $('record').addEventListener('click', toggleRecording);
    $('share').addEventListener('click', copyLink);
    fitDrawing(0);  // says the size drawn at from the start
    useTestCard();
    play(settings);
    document.documentElement.dataset.state = 'ready';
  }

  function start(module) {
    page.module = module;
    bind(module);
    buildControls();
    const settings = openLink(location.hash);
    document.addEventListener('keydown', onKey);
    window.addEventListener('hashchange', () => {
      const again = openLink(location.hash);
      if (page.drawing) play(again);
    });
    document.documentElement.dataset.state = 'starting';
    // Two frames: the first paints the controls and "AI Read", the second comes after it.
    requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(() => startPicture(settings))));
  }

  if (typeof createKinetra !== 'function') {
    say('The playground\'s code did not load. Serve the folder over http (make web-serve) and reload.');
    return;
  }
  createKinetra().then(start, () => {
    say('This browser could not start the playground\'s WebAssembly. Serve the folder over http ' +
      '(make web-serve) and use a current browser.');
  });
})();
