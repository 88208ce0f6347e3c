// The playground's ear (an audio worklet): the input's channels mixed to one, posted to the
// page in blocks, each with the audio-clock frame of its first sample.
'use strict';

const BLOCK = 512;  // samples: about 11 ms at 48 kHz

class KinetraListener extends AudioWorkletProcessor {
  constructor() {
    super();
    this.block = new Float32Array(BLOCK);
    this.filled = 0;
    this.firstFrame = 0;
  }

  process(inputs) {
    const channels = inputs[0];
    if (!channels || channels.length === 0) return true;
    const length = channels[0].length;
    for (let i = 0; i < length; ++i) {
      if (this.filled === 0) this.firstFrame = currentFrame + i;
      let sum = 0;
      for (const channel of channels) sum += channel[i];
      this.block[this.filled++] = sum / channels.length;
      if (this.filled === BLOCK) {
        this.port.postMessage({samples: this.block, frame: this.firstFrame}, [this.block.buffer]);
        this.block = new Float32Array(BLOCK);
        this.filled = 0;
      }
    }
    return true;
  }
}

registerProcessor('kinetra-listener', KinetraListener);
