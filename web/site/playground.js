// The playground page: the controls, the address, the inputs and the frame loop around the
// plug-in compiled to WebAssembly (kinetra.js). Every decision about motion, time, cover,
// edges and "AI Read" is the plug-in's; this file only plays the host.
//
// The address and dropped files are untrusted: texts from them are set as text, never as
// markup, nothing from them is evaluated, and whatever is too big or broken is refused with
// a message while the page goes on working.
'use strict';

(function () {
  // Indexes of the plug-in's parameters (the order of its parameter table).
  const PROMPT = 0, AI_READ = 1, PRESET = 2, MANUAL_BPM = 6, RESTART = 11, LANGUAGE = 14;
  const LANGUAGES = ['vi', 'en', 'plain'];  // values 0, 1, 2 of "AI Read Language"
  // Address keys of the number parameters.
  const ADDRESS_KEYS = {
    intensity: 'Intensity %', speed: 'Speed', sync: 'Sync', bpm: 'Manual BPM', offset: 'Beat Offset',
    smooth: 'Smooth', edges: 'Edges', mix: 'Mix', freeze: 'Freeze', quality: 'Quality',
  };
  const MAX_ADDRESS = 16384;          // characters after '#'
  const MAX_IMAGE_BYTES = 64 << 20;
  const MAX_SIDE = 4096;              // pixels, of an input picture and of the drawing
  const AT_FPS = 30;                  // frames of an at= drawing, as `kinetra render` steps
  const MAX_AT_SECONDS = 600;

  const page = {
    module: null,
    drawing: false,     // WebGL 2 is there and the plug-in draws
    parameters: [],     // the parameter table, from the plug-in
    byName: {},
    width: 1280, height: 720,
    source: 'card',     // 'card', 'image', 'video', 'camera'
    preset: 0,          // the preset whose prompt is in force, 0 when typed
    start: 0,
    stopped: false,
    taps: [],
    addressTimer: 0,
  };

  const $ = (id) => document.getElementById(id);

  function say(text) {
    const message = $('message');
    message.textContent = text;
    message.hidden = !text;
  }

  // The plug-in's calls, with strings converted.
  let api = null;
  function bind(module) {
    api = {
      start: module.cwrap('kntWebStart', 'number', ['string', 'number', 'number']),
      setValue: module.cwrap('kntWebSetValue', 'number', ['number', 'number']),
      setText: module.cwrap('kntWebSetText', 'number', ['number', 'string']),
      value: module.cwrap('kntWebValue', 'number', ['number']),
      text: module.cwrap('kntWebText', 'string', ['number']),
      parameters: module.cwrap('kntWebParameters', 'string', []),
      input: module.cwrap('kntWebInput', 'number', ['number', 'number', 'number']),
      upload: module.cwrap('kntWebUploadSource', 'number', []),
      draw: module.cwrap('kntWebDraw', 'number', ['number', 'number', 'number']),
    };
  }

  // ---- The address ---------------------------------------------------------------------

  // The settings an address holds, each checked; `problem` says what was refused.
  function readAddress(hash) {
    const settings = {};
    let problem = '';
    const text = hash.replace(/^#/, '');
    if (text.length > MAX_ADDRESS) {
      return {settings, problem: 'This link is too long to open (over ' + MAX_ADDRESS +
        ' characters); the playground starts with its own prompt.'};
    }
    let params;
    try {
      params = new URLSearchParams(text);
    } catch (e) {
      return {settings, problem: 'This link could not be read; the playground starts with its own prompt.'};
    }
    const number = (key, test) => {
      if (!params.has(key)) return undefined;
      const value = Number(params.get(key));
      if (params.get(key).trim() !== '' && Number.isFinite(value) && test(value)) return value;
      problem = 'The link\'s "' + key + '" is not a usable value and was left out.';
      return undefined;
    };
    if (params.has('prompt')) settings.prompt = params.get('prompt');
    if (params.has('lang')) {
      if (LANGUAGES.includes(params.get('lang'))) settings.lang = params.get('lang');
      else problem = 'The link\'s "lang" is not vi, en or plain and was left out.';
    }
    settings.preset = number('preset', (v) => Number.isInteger(v) && v >= 1);
    settings.at = number('at', (v) => v >= 0);
    settings.size = readSize(params);
    if (settings.size === null) problem = 'The link\'s "size" is not WIDTHxHEIGHT within 16..4096.';
    for (const key of Object.keys(ADDRESS_KEYS)) settings[key] = number(key, () => true);
    return {settings, problem};
  }

  function readSize(params) {
    if (!params.has('size')) return undefined;
    const match = /^(\d{1,4})x(\d{1,4})$/.exec(params.get('size'));
    if (!match) return null;
    const w = Number(match[1]), h = Number(match[2]);
    return w >= 16 && h >= 16 && w <= MAX_SIDE && h <= MAX_SIDE ? {w, h} : null;
  }

  // Writes the look into the address (prompt or preset, language, changed settings).
  function writeAddress() {
    clearTimeout(page.addressTimer);
    page.addressTimer = setTimeout(() => {
      const params = new URLSearchParams();
      if (page.preset) params.set('preset', String(page.preset));
      else params.set('prompt', api.text(PROMPT));
      params.set('lang', LANGUAGES[api.value(LANGUAGE)] || 'vi');
      for (const [key, name] of Object.entries(ADDRESS_KEYS)) {
        const p = page.byName[name];
        const value = api.value(p.index);
        if (key === 'bpm' || value !== p.default) params.set(key, String(+value.toFixed(3)));
      }
      history.replaceState(null, '', '#' + params.toString().replace(/\+/g, '%20'));
    }, 250);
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
      p.elements.forEach((name, i) => control.add(new Option(name, String(i))));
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
      control.min = p.min;
      control.max = p.max;
      control.step = (p.max - p.min) / 400;
    }
    control.id = 'param-' + p.index;
    control.title = p.meaning;
    label.htmlFor = control.id;
    row.append(label, control, out);
    p.shown = () => {
      const value = api.value(p.index);
      if (p.type === 'boolean') control.checked = value > 0.5;
      else if (p.type !== 'event') control.value = String(value);
      out.textContent = p.type === 'standard' ? String(+value.toFixed(2)) : '';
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
    api.setValue(p.index, value);
    if (p.index === PRESET) {
      page.preset = value;
      $('prompt').value = api.text(PROMPT);
      refreshRead();
    }
    p.shown();
    writeAddress();
  }

  function buildControls() {
    page.parameters = JSON.parse(api.parameters());
    const box = $('parameters');
    page.parameters.forEach((p, index) => {
      p.index = index;
      page.byName[p.name] = p;
      if (index === PROMPT || index === AI_READ || index === LANGUAGE) return;
      box.append(makeControl(p));
      p.shown();
    });
    $('prompt').addEventListener('input', () => {
      page.preset = 0;
      setPrompt($('prompt').value);
      writeAddress();
    });
    $('lang').addEventListener('change', () => {
      api.setValue(LANGUAGE, LANGUAGES.indexOf($('lang').value));
      refreshRead();
      writeAddress();
    });
    $('tap').addEventListener('click', tap);
  }

  // Tap tempo: the mean of the last taps' intervals; a pause of two seconds starts anew.
  function tap() {
    const now = performance.now();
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
    if (settings.prompt !== undefined) api.setText(PROMPT, settings.prompt);
    if (settings.preset !== undefined) {
      if (settings.preset < page.byName.Preset.elements.length) {
        api.setValue(PRESET, settings.preset);
        page.preset = settings.preset;
      } else {
        say('The link names preset ' + settings.preset + ', which does not exist.');
      }
    }
    if (settings.lang) api.setValue(LANGUAGE, LANGUAGES.indexOf(settings.lang));
    for (const [key, name] of Object.entries(ADDRESS_KEYS))
      if (settings[key] !== undefined) api.setValue(page.byName[name].index, settings[key]);
    $('prompt').value = api.text(PROMPT);
    $('lang').value = LANGUAGES[api.value(LANGUAGE)] || 'vi';
    page.parameters.forEach((p) => p.shown && p.shown());
    refreshRead();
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

  // ---- Frames --------------------------------------------------------------------------

  function frame(now) {
    if (page.stopped) return;
    const video = $('video');
    if ((page.source === 'video' || page.source === 'camera') && video.readyState >= 2) api.upload();
    api.draw((now - page.start) / 1000, page.width, page.height);
    requestAnimationFrame(frame);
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

  // ---- Start ---------------------------------------------------------------------------

  function start(module) {
    page.module = module;
    bind(module);
    const {settings, problem} = readAddress(location.hash);
    if (settings.size) {
      page.width = settings.size.w;
      page.height = settings.size.h;
    }
    const canvas = $('view');
    canvas.width = page.width;
    canvas.height = page.height;
    page.drawing = api.start('#view', page.width, page.height) === 1;
    buildControls();
    applySettings(settings);
    if (problem) say(problem);
    if (!page.drawing) {
      $('view-frame').hidden = true;
      say('This browser offers no WebGL 2, so the playground cannot draw here; AI Read still reads ' +
        'your prompt. Try a current Chrome, Edge, Firefox or Safari.');
    } else {
      wireInputs();
      useTestCard();
      if (settings.at === undefined || !drawAt(settings.at)) {
        page.start = performance.now();
        requestAnimationFrame(frame);
      }
    }
    document.documentElement.dataset.state = page.drawing ? 'ready' : 'no-webgl2';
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
