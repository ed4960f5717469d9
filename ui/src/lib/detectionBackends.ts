export type TensorBackend = 'wasm' | 'webgl' | 'cpu';

// Renderers that draw WebGL on the processor: Chromium's, Mesa's and Windows' fallbacks.
const SOFTWARE_RENDERER = /swiftshader|llvmpipe|softpipe|lavapipe|software|basic render/i;

// The tensor backends to try for the face networks, best first, given the WebGL renderer (nothing
// when only a software one, or none, is offered). Where WebGL is drawn on the processor, the
// networks' WebAssembly build is several times faster; on a graphics device WebGL is kept.
export function detectionBackends(renderer: string | undefined): TensorBackend[] {
  const software = renderer === undefined || SOFTWARE_RENDERER.test(renderer);
  return software ? ['wasm', 'webgl', 'cpu'] : ['webgl', 'wasm', 'cpu'];
}
