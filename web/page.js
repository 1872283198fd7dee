// The page around the magazine: the program (vora.js and vora.wasm, built from
// the same C++ as the terminal edition) draws into an xterm.js terminal of 80 by
// 25 cells and reads its keys; this script holds the terminal, hands keys over,
// offers saved texts as downloads and runs the music library's audio.
//
// What the page exposes, for tests and readers' tools (keep it stable):
//   window.vora.terminal   the xterm.js Terminal (its buffer.active holds the cells)
//   window.vora.exited     true once the program has ended and its banner stands
//   window.vora.status     the program's exit status (null while it runs)
//   window.vora.audio      { context, analyser }: an AnalyserNode on the music's
//                          output path; null while no sound has started
//   window.vora.downloads  [{ name, bytes }] (bytes a Uint8Array) of every save
//                          offered, besides the browser's own download
// Query parameters: ?silent (no music), ?ascii (the plain-ASCII screens),
// ?pace=N (the drawing pace the "/" key puts back: the second argument).
(function () {
  'use strict';

  const vora = (window.vora = { terminal: null, exited: false, status: null, audio: null,
                                downloads: [] });
  const statusLine = document.getElementById('status');
  const ended = document.getElementById('ended');

  // One message says why the magazine cannot run (the first reason is the one).
  let problemShown = false;
  function problem(text) {
    if (problemShown) return;
    problemShown = true;
    const box = document.createElement('p');
    box.className = 'problem';
    box.textContent = text;
    document.body.appendChild(box);
  }

  // --- the command line, from the address ---
  const params = new URLSearchParams(location.search);
  const switches = [];
  if (params.has('ascii')) switches.push('--ascii');
  if (params.has('silent')) switches.push('--silent');
  const args = [];
  if (params.has('pace')) {
    // The pace is the second argument; a switch that changes nothing here
    // (the page is always UTF-8) stands first when there is no other.
    args.push(switches.length > 0 ? switches.shift() : '--utf8', params.get('pace'));
  }
  args.push(...switches);

  // --- the terminal: 80 x 25, scaled to the window, never reflowed ---
  if (typeof Terminal !== 'function') {
    problem('The magazine could not start: its terminal, xterm.js, was not found next to ' +
            'this page. Serve every file of the site (build-web/site) from one folder and ' +
            'reload.');
    return;
  }
  const term = new Terminal({
    cols: 80, rows: 25, scrollback: 0, cursorBlink: false, cursorStyle: 'block',
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace',
    fontSize: 16, lineHeight: 1, letterSpacing: 0, customGlyphs: true,
    drawBoldTextInBrightColors: false, minimumContrastRatio: 1, allowProposedApi: false,
    theme: { background: '#000000', foreground: '#aaaaaa', cursor: '#aaaaaa',
             cursorAccent: '#000000' },
  });
  vora.terminal = term;
  term.open(document.getElementById('screen'));
  // The WebGL renderer draws every cell on whole device pixels, blocks and
  // shades as exact pixel patterns. It is used where the graphics are the
  // hardware's: WebGL done in software (SwiftShader, llvmpipe) costs the page
  // ten times the CPU of the terminal's own DOM renderer, which then draws
  // instead (as it does when the WebGL context is lost), at the price of
  // hairline seams between cells at some sizes.
  function hardwareWebgl() {
    try {
      const gl = document.createElement('canvas').getContext('webgl2');
      if (!gl) return false;
      const info = gl.getExtension('WEBGL_debug_renderer_info');
      const name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
      const lose = gl.getExtension('WEBGL_lose_context');
      if (lose) lose.loseContext();
      return !/swiftshader|llvmpipe|softpipe|software/i.test(name);
    } catch (e) {
      return false;
    }
  }
  if (window.WebglAddon && hardwareWebgl()) {
    try {
      const webgl = new WebglAddon.WebglAddon();
      webgl.onContextLoss(() => webgl.dispose());
      term.loadAddon(webgl);
    } catch (e) {
      console.info('vora: no WebGL, the terminal draws with the DOM renderer');
    }
  }
  term.write('\x1b[?25l');  // hidden until the program shows it
  // The console's bell, seen rather than heard.
  term.onBell(() => {
    const screen = document.getElementById('screen');
    screen.classList.add('bell');
    setTimeout(() => screen.classList.remove('bell'), 120);
  });

  // The font size comes nearest to filling the window (the terminal measures
  // its cells anew on the next frame). Only where even that spills over the
  // stage does a transform shrink it the rest of the way: a scaled screen
  // shows seams between the cells' backgrounds.
  const stage = document.getElementById('stage');
  const screenBox = document.getElementById('screen');
  let fitRounds = 0;
  function fit() {
    const cells = term.element.querySelector('.xterm-screen');
    const w = cells.offsetWidth, h = cells.offsetHeight;
    if (!w || !h) return;
    const scale = Math.min(stage.clientWidth / w, stage.clientHeight / h);
    let size = term.options.fontSize;
    if (scale < 1 || scale > 1.03) size = Math.max(4, Math.floor(size * scale * 2) / 2);
    if (fitRounds < 6 && size !== term.options.fontSize) {
      fitRounds++;
      term.options.fontSize = size;
      requestAnimationFrame(fit);
      return;
    }
    fitRounds = 0;
    // Centred on whole pixels: a cell edge between two pixels shows as a seam.
    const shown = Math.min(scale, 1);
    screenBox.style.transform = shown < 1 ? 'scale(' + shown + ')' : '';
    screenBox.style.left = Math.floor((stage.clientWidth - w * shown) / 2) + 'px';
    screenBox.style.top = Math.floor((stage.clientHeight - h * shown) / 2) + 'px';
  }
  window.addEventListener('resize', () => { fitRounds = 0; requestAnimationFrame(fit); });
  requestAnimationFrame(fit);
  term.focus();
  document.addEventListener('pointerdown', () => term.focus());

  // Keys the browser would take for itself go to the magazine: F1 (help),
  // Ctrl+S (save), Ctrl+A and Ctrl+Y (the menus' search).
  term.attachCustomKeyEventHandler((event) => {
    if (event.type === 'keydown' &&
        (event.key === 'F1' || (event.ctrlKey && !event.altKey && /^[asy]$/i.test(event.key)))) {
      event.preventDefault();
    }
    return true;
  });

  // --- keys: from the terminal through the program's key decoder ---
  let running = false;
  let waiter = null;
  let waitTimer = 0;
  function wake() {
    clearTimeout(waitTimer);
    const resolve = waiter;
    waiter = null;
    if (resolve) resolve();
  }
  const encoder = new TextEncoder();
  term.onData((data) => {
    if (vora.exited) {
      if (data === '\r') location.reload();
      return;
    }
    if (!running) return;
    const bytes = encoder.encode(data);
    const buffer = Module._vora_web_input_buffer();
    for (let at = 0; at < bytes.length; at += 4096) {
      const part = bytes.subarray(at, at + 4096);
      Module.HEAPU8.set(part, buffer);
      Module._vora_web_input(part.length);
    }
    wake();
  });

  // --- the music library's output: Web Audio, sound after the first gesture ---
  const music = {
    script: null, rate: 0, wanted: false, context: null, node: null, gain: null,
    analyser: null, pending: [],
    attach(script) { this.script = script; },
    detach() { this.close(); this.script = null; },
    // The output opens now where the browser lets sound start at once, else
    // at the reader's first key or click (a context made earlier would only
    // wait, with a warning in the console).
    open(device, rate) {
      if (!this.script || !window.AudioContext || !window.AudioWorkletNode) return false;
      this.rate = rate;
      this.wanted = true;
      const policy = navigator.getAutoplayPolicy ? navigator.getAutoplayPolicy('audiocontext') : '';
      if (policy === 'allowed') this.start();
      else statusLine.textContent = 'press a key or click for sound';
      return true;
    },
    start() {
      if (this.context || !this.wanted) return;
      try {
        this.context = new AudioContext({ sampleRate: this.rate, latencyHint: 'playback' });
      } catch (e) {
        try { this.context = new AudioContext(); } catch (e2) { return; }
      }
      const context = this.context;
      this.gain = context.createGain();
      this.analyser = context.createAnalyser();
      this.analyser.fftSize = 2048;
      this.gain.connect(this.analyser);
      this.analyser.connect(context.destination);
      // The processor imports libopenmpt from this page's folder.
      const lib = new URL('libopenmpt.worklet.js', document.baseURI).href;
      const code = this.script.replace("from 'libopenmpt.worklet.js'", 'from ' + JSON.stringify(lib));
      const url = URL.createObjectURL(new Blob([code], { type: 'text/javascript' }));
      context.audioWorklet.addModule(url).then(() => {
        URL.revokeObjectURL(url);
        if (this.context !== context) return;
        this.node = new AudioWorkletNode(context, 'vora-music',
          { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2] });
        this.node.port.onmessage = (e) => console.warn('vora music:', e.data.what);
        this.node.connect(this.gain);
        for (const [message, transfer] of this.pending) this.node.port.postMessage(message, transfer);
        this.pending = [];
        this.started();
      }).catch((e) => {
        console.error('vora music: the audio processor did not load:', e);
        statusLine.textContent = 'no sound: the music player (libopenmpt.worklet.js) did not load';
      });
      context.onstatechange = () => this.started();
      this.started();
    },
    // Sound has started once the output runs and the processor is in place.
    started() {
      if (!this.node || this.context.state !== 'running' || vora.audio) return;
      vora.audio = { context: this.context, analyser: this.analyser };
      statusLine.textContent = '';
    },
    gesture() {
      if (!this.context) this.start();
      if (this.context && this.context.state === 'suspended') {
        this.context.resume().then(() => this.started(), () => {});
      }
    },
    // Until the processor runs, only what still matters waits: a load or a
    // stop makes everything before it moot.
    post(message, transfer) {
      if (this.node) {
        this.node.port.postMessage(message, transfer || []);
        return;
      }
      if (message.cmd !== 'play') this.pending = [];
      this.pending.push([message, transfer || []]);
    },
    load(bytes, loop, ramp, separation) {
      this.post({ cmd: 'load', bytes, loop, ramp, separation }, [bytes.buffer]);
    },
    play() { this.post({ cmd: 'play' }); },
    stop() { this.post({ cmd: 'stop' }); },
    // Nothing plays any more, and no gesture starts sound; an output already
    // open stays so, silent, so that what follows the music can be heard as
    // silence.
    close() {
      this.wanted = false;
      this.stop();
      statusLine.textContent = '';
    },
  };

  for (const type of ['keydown', 'pointerdown']) {
    document.addEventListener(type, () => music.gesture(), true);
  }

  // --- time: sleeps that end on time ---
  // A timer waits the bulk of a sleep; the last few milliseconds, which a
  // browser's timer would overshoot, pass in tasks posted to a message channel
  // (each lets the page draw and take keys in between).
  const channel = new MessageChannel();
  const posted = [];
  channel.port1.onmessage = () => { const step = posted.shift(); if (step) step(); };
  function sleep(ms) {
    const end = performance.now() + ms;
    return new Promise((resolve) => {
      const step = () => {
        const left = end - performance.now();
        if (left <= 0) {
          resolve();
        } else if (left > 6) {
          setTimeout(step, left - 5);
        } else {
          posted.push(step);
          channel.port2.postMessage(0);
        }
      };
      step();
    });
  }

  // --- the program ---
  const stderr = [];
  window.Module = {
    arguments: args,
    print: (line) => console.log(line),
    printErr: (line) => { stderr.push(line); console.warn(line); },
    voraWrite: (bytes) => term.write(bytes),
    voraSleep: sleep,
    voraWaitInput: (ms) => new Promise((resolve) => {
      waiter = resolve;
      if (ms >= 0) waitTimer = setTimeout(wake, ms);
    }),
    voraDownload: (name, bytes) => {
      vora.downloads.push({ name, bytes });
      const url = URL.createObjectURL(new Blob([bytes], { type: 'text/plain;charset=utf-8' }));
      const link = document.createElement('a');
      link.href = url;
      link.download = name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(url), 60000);
    },
    voraMusic: music,
    onRuntimeInitialized: () => { running = true; },
    onExit: (status) => {
      if (vora.exited) return;
      running = false;
      vora.status = status;
      vora.exited = true;
      term.write('\x1b[?25l');  // no shell follows in a page: nothing for a cursor to wait for
      if (status !== 0 && stderr.length > 0) problem(stderr.join('\n'));
      ended.hidden = false;
      document.getElementById('again').focus();
    },
    onAbort: (what) => {
      running = false;
      if (/fetching of the wasm|failed to load wasm/.test(String(what))) {
        problem('The magazine could not start: its program, vora.wasm, was not found next to ' +
                'this page. Serve every file of the site (build-web/site) from one folder ' +
                'and reload.');
      } else {
        problem('The magazine stopped: ' + what + '. Reload the page to start again.');
      }
    },
  };
  // The program's end unwinds the stack from inside the browser's callback as
  // an ExitStatus; that is the end it was meant to be, not an error.
  window.addEventListener('error', (event) => {
    if (event.error && event.error.name === 'ExitStatus') event.preventDefault();
  });
  document.getElementById('again').addEventListener('click', () => location.reload());

  // A page opened as a file may not fetch its program (browsers refuse it, and
  // the refusal reaches no handler): it says so at once.
  if (location.protocol === 'file:') {
    problem('The magazine cannot start from a file: its program must be fetched from a web ' +
            'server. Serve the folder, for example with "python3 -m http.server -d ' +
            'build-web/site", and open the address it gives.');
    return;
  }
  const program = document.createElement('script');
  program.src = 'vora.js';
  program.onerror = () => problem('The magazine could not start: its program (vora.js, next ' +
                                  'to this page) did not load. Serve every file of the site ' +
                                  'from one folder and reload.');
  document.body.appendChild(program);
})();
