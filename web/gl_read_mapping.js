// WebGL 2 has no mapping of buffers. The plug-in maps a pixel-pack buffer for reading only
// (the input probe, once its fence has signalled), so a mapping for reading is a copy of the
// buffer's bytes into a block of WebAssembly memory, freed again on unmapping. Mappings for
// writing are refused, as the plug-in makes none.
mergeInto(LibraryManager.library, {
  // The name of the buffer bound to `target`, 0 when none.
  $kntBoundBuffer: function(target) {
    var bindings = {0x8892: 0x8894, 0x8893: 0x8895, 0x88EB: 0x88ED, 0x88EC: 0x88EF,
                    0x8C8E: 0x8C8F, 0x8F36: 0x8F36, 0x8F37: 0x8F37, 0x8A11: 0x8A28};
    if (!(target in bindings)) return 0;
    var buffer = GLctx.getParameter(bindings[target]);
    return buffer ? buffer.name | 0 : 0;
  },

  // The live mappings by buffer name: the block of WebAssembly memory that holds the copy.
  $kntMappings: {},

  glMapBufferRange__deps: ['$kntBoundBuffer', '$kntMappings', 'malloc'],
  glMapBufferRange: function(target, offset, length, access) {
    var MAP_READ_BIT = 0x1, MAP_WRITE_BIT = 0x2;
    if (!(access & MAP_READ_BIT) || (access & MAP_WRITE_BIT) || length <= 0) {
      GL.recordError(0x502 /* GL_INVALID_OPERATION */);
      return 0;
    }
    var buffer = kntBoundBuffer(target);
    if (!buffer || kntMappings[buffer]) {
      GL.recordError(0x502 /* GL_INVALID_OPERATION */);
      return 0;
    }
    var mem = _malloc(length);
    if (!mem) return 0;
    GLctx.getBufferSubData(target, offset, HEAPU8, mem, length);
    kntMappings[buffer] = mem;
    return mem;
  },

  glUnmapBuffer__deps: ['$kntBoundBuffer', '$kntMappings', 'free'],
  glUnmapBuffer: function(target) {
    var buffer = kntBoundBuffer(target);
    var mem = kntMappings[buffer];
    if (!mem) {
      GL.recordError(0x502 /* GL_INVALID_OPERATION */);
      return 0;
    }
    kntMappings[buffer] = null;
    _free(mem);
    return 1;
  },
});
