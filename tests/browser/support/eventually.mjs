// Waiting for what a page shows to agree with what Quaverly's player holds.

// Waits until check() gives a value other than undefined, or fails with its last error.
// The bound is generous: on a busy machine a page and a server share two cores.
export async function eventually(check, { timeoutMs = 20_000, what = 'the condition' } = {}) {
  const deadline = Date.now() + timeoutMs;
  let last;
  for (;;) {
    try {
      const value = await check();
      if (value !== undefined) return value;
    } catch (error) {
      last = error;
    }
    if (Date.now() > deadline) throw last ?? new Error(`${what} did not hold within ${timeoutMs} ms`);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}
