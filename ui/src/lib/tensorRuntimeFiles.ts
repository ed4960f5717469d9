// Where the page serves the tensor runtime's WebAssembly builds, named as the runtime asks for them.
export const TENSOR_RUNTIME_URL = '/tfjs';
export const TENSOR_RUNTIME_FILES = ['tfjs-backend-wasm-simd.wasm', 'tfjs-backend-wasm.wasm'] as const;
