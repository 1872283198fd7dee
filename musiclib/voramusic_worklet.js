// The music library's audio processor: libopenmpt renders the loaded module on
// the browser's audio thread. The page loads this script as an audio worklet
// module once the program has "loaded" the library (musiclib/voramusic_web.cpp)
// and talks to it by messages: load (module bytes and the load flags as render
// settings), play, stop.
import libopenmptFactory from 'libopenmpt.worklet.js';

// libopenmpt's render parameters (openmpt_module_set_render_param).
const STEREOSEPARATION_PERCENT = 2;
const VOLUMERAMPING_STRENGTH = 4;

let openmpt = null;
const ready = libopenmptFactory().then((lib) => { openmpt = lib; });

class VoraMusicProcessor extends AudioWorkletProcessor {
  constructor() {
    super();
    this.module = 0;
    this.playing = false;
    this.frames = 0;
    this.left = 0;
    this.right = 0;
    // Messages wait for the library, and so keep their order.
    this.port.onmessage = (event) => { ready.then(() => this.handle(event.data)); };
  }

  handle(message) {
    switch (message.cmd) {
      case 'load': this.load(message); break;
      case 'play': this.playing = this.module !== 0; break;
      case 'stop': this.unload(); break;
    }
  }

  load({ bytes, loop, ramp, separation }) {
    this.unload();
    const data = openmpt._malloc(bytes.length);
    openmpt.HEAPU8.set(bytes, data);
    this.module = openmpt._openmpt_module_create_from_memory(data, bytes.length, 0, 0, 0);
    openmpt._free(data);
    if (this.module === 0) {
      this.port.postMessage({ cmd: 'error', what: 'not a module libopenmpt can open' });
      return;
    }
    openmpt._openmpt_module_set_repeat_count(this.module, loop ? -1 : 0);
    openmpt._openmpt_module_set_render_param(this.module, VOLUMERAMPING_STRENGTH, ramp ? -1 : 0);
    openmpt._openmpt_module_set_render_param(this.module, STEREOSEPARATION_PERCENT, separation);
  }

  unload() {
    this.playing = false;
    if (this.module !== 0) openmpt._openmpt_module_destroy(this.module);
    this.module = 0;
  }

  process(inputs, outputs) {
    if (!this.playing) return true;  // silence
    const [left, right] = outputs[0];
    const frames = left.length;
    if (frames > this.frames) {
      if (this.left) openmpt._free(this.left);
      if (this.right) openmpt._free(this.right);
      this.left = openmpt._malloc(4 * frames);
      this.right = openmpt._malloc(4 * frames);
      this.frames = frames;
    }
    const done = openmpt._openmpt_module_read_float_stereo(this.module, sampleRate, frames,
                                                           this.left, this.right);
    left.set(openmpt.HEAPF32.subarray(this.left >> 2, (this.left >> 2) + done));
    right.set(openmpt.HEAPF32.subarray(this.right >> 2, (this.right >> 2) + done));
    if (done < frames) this.playing = false;  // the end of a module that does not loop
    return true;
  }
}

registerProcessor('vora-music', VoraMusicProcessor);
