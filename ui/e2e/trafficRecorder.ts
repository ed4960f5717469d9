// Records what a file's content service is asked and answers, for the backend's replay test and
// bench (bench/backend/record-traffic). With KIOSK_E2E_RECORD=<folder>, the stack puts this
// pass-through proxy at the service's address; it listens only while the service runs, so a
// stopped service is refused as before. Each stack writes one JSON-lines file: a first line naming
// its file and seed, then one line per request in the order they arrived. Credentials are kept as
// their kind (a user by name), never the key or a token.
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import type net from 'node:net';
import path from 'node:path';
import { UI_DIR } from './binaries';

export const RECORD_DIR = process.env.KIOSK_E2E_RECORD ? path.resolve(process.env.KIOSK_E2E_RECORD) : undefined;

// Uploads up to this size are kept whole; larger ones as their type, size and picture size.
const KEPT_FILE_BYTES = 2048;

type RecordedFile = { field: string; name: string; type: string; size: number; width?: number; height?: number; base64url?: string };
type MediaFile = { id: number; format?: string };
type RecordedRequest = {
  n: number;
  method: string;
  target: string;
  auth: string;
  body?: unknown;
  text?: string;
  files?: RecordedFile[];
  status: number;
  error?: string;
  id?: number;
  // The stored file a media read reads, as the answers named it (media names are random, ids are
  // not): the replay reads the file its own service gave that id.
  file?: MediaFile;
};

export type TrafficRecorder = {
  // The address the stack gives devhost and the tests.
  port: number;
  // Forwards to a (re)started service's port.
  open: (servicePort: number) => Promise<void>;
  // Stops listening and cuts open connections, as the service's own end does.
  pause: () => Promise<void>;
  // Writes the recording.
  close: () => Promise<void>;
};

type SeedUsers = Map<number, string>;

function seedUsers(seed: string): SeedUsers {
  const file = seed.endsWith('.json') ? seed : path.join(UI_DIR, '..', 'backend', 'seed', `${seed}.json`);
  const parsed = JSON.parse(fs.readFileSync(file, 'utf8')) as { records?: { users?: { id: number; username: string }[] } };
  return new Map((parsed.records?.users ?? []).map((user) => [user.id, user.username]));
}

// A named seed or one of the repository's files by its path from the repository; any other file whole.
function seedEntry(seed: string): unknown {
  if (!seed.endsWith('.json')) return seed;
  const repository = path.resolve(UI_DIR, '..');
  const resolved = path.resolve(seed);
  if (resolved.startsWith(repository + path.sep)) return path.relative(repository, resolved);
  return JSON.parse(fs.readFileSync(resolved, 'utf8')) as unknown;
}

function base64url(data: string | Buffer): string {
  return Buffer.from(data).toString('base64url');
}

// The credential's kind; a token signed with the file's secret names its user. Whether a valid
// signature had expired is told by the answer (the service's clock may have been moved).
function credential(header: string | undefined, serviceKey: string, jwtSecret: string, users: SeedUsers, status: number): string {
  if (!header) return 'none';
  const bearer = /^Bearer (.+)$/.exec(header)?.[1];
  if (!bearer) return 'invalid';
  if (bearer === serviceKey) return 'key';
  const [head, claims, signature] = bearer.split('.');
  if (!head || !claims || !signature) return 'invalid';
  const expected = base64url(crypto.createHmac('sha256', jwtSecret).update(`${head}.${claims}`).digest());
  if (expected !== signature) return 'invalid';
  if (status === 401) return 'expired';
  const id = (JSON.parse(Buffer.from(claims, 'base64url').toString()) as { id?: number }).id ?? 0;
  return `user:${users.get(id) ?? id}`;
}

// Width and height from a PNG, JPEG or WebP header.
export function pictureSize(bytes: Buffer): { width: number; height: number } | undefined {
  if (bytes.length > 24 && bytes.readUInt32BE(0) === 0x89504e47) return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
  if (bytes.length > 4 && bytes[0] === 0xff && bytes[1] === 0xd8) {
    let at = 2;
    while (at + 9 < bytes.length) {
      if (bytes[at] !== 0xff) return undefined;
      const marker = bytes[at + 1];
      if (marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc)
        return { height: bytes.readUInt16BE(at + 5), width: bytes.readUInt16BE(at + 7) };
      at += 2 + bytes.readUInt16BE(at + 2);
    }
    return undefined;
  }
  if (bytes.length > 30 && bytes.toString('latin1', 0, 4) === 'RIFF' && bytes.toString('latin1', 8, 12) === 'WEBP') {
    const chunk = bytes.toString('latin1', 12, 16);
    if (chunk === 'VP8 ') return { width: bytes.readUInt16LE(26) & 0x3fff, height: bytes.readUInt16LE(28) & 0x3fff };
    if (chunk === 'VP8L') {
      const bits = bytes.readUInt32LE(21);
      return { width: (bits & 0x3fff) + 1, height: ((bits >> 14) & 0x3fff) + 1 };
    }
    if (chunk === 'VP8X') return { width: bytes.readUIntLE(24, 3) + 1, height: bytes.readUIntLE(27, 3) + 1 };
  }
  return undefined;
}

async function multipart(body: Buffer, type: string): Promise<{ data?: unknown; files: RecordedFile[] }> {
  const form = await new Response(new Uint8Array(body), { headers: { 'content-type': type } }).formData();
  const files: RecordedFile[] = [];
  let data: unknown;
  for (const [field, value] of form.entries()) {
    if (typeof value === 'string') {
      data = parsedOr(value);
      continue;
    }
    const bytes = Buffer.from(await value.arrayBuffer());
    files.push({
      field,
      name: value.name,
      type: value.type,
      size: bytes.length,
      ...pictureSize(bytes),
      ...(bytes.length <= KEPT_FILE_BYTES ? { base64url: bytes.toString('base64url') } : {}),
    });
  }
  return { data, files };
}

// A body that is no JSON (a hostile test's) is kept as its text.
function jsonOrText(text: string): { body: unknown } | { text: string } {
  try {
    return { body: JSON.parse(text) as unknown };
  } catch {
    return { text };
  }
}

function parsedOr(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return { unparsed: text };
  }
}

// The error's message, and a created record's id, from an answer's JSON.
function answerFacts(answer: unknown, text: string, status: number, method: string): { error?: string; id?: number } {
  const fields = answer as { data?: { id?: unknown }; error?: { message?: unknown } } | null;
  const message = fields?.error?.message;
  if (status >= 400) return { error: typeof message === 'string' ? message : text.slice(0, 200) };
  if (method === 'POST' && typeof fields?.data?.id === 'number') return { id: fields.data.id };
  return {};
}

// Every media address in an answer, with its stored file's id and, for a reduced copy, its format.
function mediaFiles(value: unknown, found = new Map<string, MediaFile>()): Map<string, MediaFile> {
  if (!value || typeof value !== 'object') return found;
  const file = value as { id?: unknown; url?: unknown; formats?: Record<string, { url?: unknown }> };
  if (typeof file.id === 'number' && typeof file.url === 'string' && file.url.startsWith('/uploads/')) {
    found.set(file.url, { id: file.id });
    for (const [format, copy] of Object.entries(file.formats ?? {}))
      if (typeof copy?.url === 'string') found.set(copy.url, { id: file.id, format });
  }
  for (const child of Object.values(value)) mediaFiles(child, found);
  return found;
}

// Names, on each media read, the file the latest answer before it gave that address.
function noteMediaFiles(entries: (RecordedRequest & { filesNamed?: Map<string, MediaFile> })[]) {
  const named = new Map<string, MediaFile>();
  for (const entry of entries) {
    const file = entry.target.startsWith('/uploads/') ? named.get(entry.target.split('?')[0]) : undefined;
    if (file) entry.file = file;
    for (const [address, namedFile] of entry.filesNamed ?? []) named.set(address, namedFile);
    delete entry.filesNamed;
  }
}

export function startRecorder(options: {
  port: number;
  file: string;
  name: string;
  seed: string;
  serviceKey: string;
  jwtSecret: string;
}): TrafficRecorder {
  const users = seedUsers(options.seed);
  const entries: (RecordedRequest & { filesNamed?: Map<string, MediaFile> })[] = [];
  const sockets = new Set<net.Socket>();
  const agent = new http.Agent({ keepAlive: true });
  // Notes still being written (an upload's parts are read after its answer).
  const noting = new Set<Promise<void>>();
  let servicePort = 0;
  let next = 0;

  const server = http.createServer((request, reply) => {
    const n = next++;
    const chunks: Buffer[] = [];
    request.on('data', (chunk: Buffer) => chunks.push(chunk));
    request.on('end', () => {
      const body = Buffer.concat(chunks);
      const headers = { ...request.headers };
      delete headers.connection;
      delete headers['keep-alive'];
      const method = request.method ?? 'GET';
      const target = request.url ?? '/';
      const write = async (status: number, text: string) => {
        if (method === 'GET' && target.startsWith('/__test/')) return;
        const answer = parsedOr(text);
        const named = status === 200 ? mediaFiles(answer) : new Map<string, MediaFile>();
        const type = request.headers['content-type'] ?? '';
        const sent = type.startsWith('multipart/form-data')
          ? await multipart(body, type).then(({ data, files }) => ({ body: data, files }))
          : body.length > 0
            ? jsonOrText(body.toString())
            : {};
        entries.push({
          n,
          method,
          target,
          auth: credential(request.headers.authorization, options.serviceKey, options.jwtSecret, users, status),
          ...sent,
          status,
          ...answerFacts(answer, text, status, method),
          ...(named.size > 0 ? { filesNamed: named } : {}),
        });
      };
      const note = (status: number, answer: string) => {
        const done = write(status, answer).finally(() => noting.delete(done));
        noting.add(done);
      };
      const upstream = http.request({ host: '127.0.0.1', port: servicePort, method, path: target, headers, agent }, (answer) => {
        // Sent at once: a client whose reused connection closes before any answer byte sends the request again.
        // Connection headers are this hop's own: the recorder keeps its connections as the service does.
        const passed = { ...answer.headers };
        delete passed.connection;
        delete passed['keep-alive'];
        reply.writeHead(answer.statusCode ?? 502, passed);
        reply.flushHeaders();
        // A JSON answer is kept to read its error and media; a file is only passed on.
        const json = (answer.headers['content-type'] ?? '').startsWith('application/json');
        const kept: Buffer[] = [];
        answer.on('data', (chunk: Buffer) => {
          if (json) kept.push(chunk);
          reply.write(chunk);
        });
        answer.on('end', () => {
          reply.end();
          note(answer.statusCode ?? 0, Buffer.concat(kept).toString());
        });
        // A connection the service cut short is cut for the client too.
        answer.on('close', () => {
          if (answer.complete) return;
          reply.destroy();
          note(0, '');
        });
      });
      // An answer the service gave before reading the whole body (an injected failure) stands,
      // though writing the rest then fails.
      upstream.on('error', () => {
        if (reply.headersSent) return;
        request.socket.destroy();
        note(0, '');
      });
      // A client that gave up (a stall limit) gives up on the service too.
      reply.on('close', () => {
        if (!reply.writableFinished) upstream.destroy();
      });
      upstream.end(body);
    });
  });
  // As long as the service keeps an idle connection, so a client told that figure meets no close.
  server.keepAliveTimeout = 15_000;
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.once('close', () => sockets.delete(socket));
  });

  const pause = async () => {
    if (!server.listening) return;
    const closed = new Promise((resolve) => server.close(resolve));
    for (const socket of sockets) socket.destroy();
    agent.destroy();
    await closed;
  };
  return {
    port: options.port,
    async open(port) {
      servicePort = port;
      if (server.listening) return;
      await new Promise<void>((resolve) => server.listen(options.port, '127.0.0.1', resolve));
    },
    pause,
    async close() {
      await pause();
      await Promise.all(noting);
      entries.sort((a, b) => a.n - b.n);
      noteMediaFiles(entries);
      const lines = [
        JSON.stringify({ stack: options.name, seed: seedEntry(options.seed) }),
        ...entries.map(({ n: _n, ...entry }) => JSON.stringify(entry)),
      ];
      fs.mkdirSync(path.dirname(options.file), { recursive: true });
      fs.writeFileSync(options.file, lines.join('\n') + '\n');
    },
  };
}
