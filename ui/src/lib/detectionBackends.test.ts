import { describe, expect, it } from 'vitest';
import { detectionBackends } from './detectionBackends';

describe('detectionBackends', () => {
  it.each([
    // Renderers that draw on the processor, as the engines here and elsewhere name them.
    ['ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)', 'wasm'],
    ['llvmpipe (LLVM 15.0.6, 256 bits)', 'wasm'],
    ['softpipe', 'wasm'],
    ['ANGLE (Microsoft, Microsoft Basic Render Driver Direct3D11 vs_5_0 ps_5_0, D3D11)', 'wasm'],
    [undefined, 'wasm'],
    // Graphics devices.
    ['Mesa Intel(R) UHD Graphics 620 (KBL GT2)', 'webgl'],
    ['ANGLE (Intel, Intel(R) UHD Graphics 630 Direct3D11 vs_5_0 ps_5_0, D3D11)', 'webgl'],
    ['AMD Radeon Graphics (radeonsi, renoir, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)', 'webgl'],
  ])('renderer %s runs the networks on %s first', (renderer, first) => {
    const order = detectionBackends(renderer);
    expect(order[0]).toBe(first);
    // Every backend stays a fallback, the plain-script one last.
    expect([...order].sort()).toEqual(['cpu', 'wasm', 'webgl']);
    expect(order.at(-1)).toBe('cpu');
  });
});
