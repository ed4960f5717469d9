// An error that ends the attempts at once, such as a reply that is not a failure of the call.
export class NoRetry extends Error {}

// Calls the operation again at once after a failure, up to `attempts` calls in all;
// the last failure is the one passed on.
export async function withRetry<T>(operation: () => Promise<T>, attempts = 3): Promise<T> {
  let lastError: unknown;
  for (let attempt = 1; attempt <= attempts; attempt++) {
    try {
      return await operation();
    } catch (error) {
      if (error instanceof NoRetry) throw error;
      lastError = error;
    }
  }
  throw lastError;
}
