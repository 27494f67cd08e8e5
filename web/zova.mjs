#!/usr/bin/env node
// zova's web build as a console program on Node: `node zova.mjs ARG...` runs
// the module over the files of the working directory, writes its console
// bytes to standard output and the file it writes to disk, and exits with its
// status.

import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { loadZova } from './zova.js';

const { O_WRONLY, O_CREAT, O_EXCL, O_TRUNC, O_NOCTTY } = fs.constants;
const errno = os.constants.errno;

// The system's number of a failure: Node gives it negated, and a name only
// for the numbers libuv knows (not EDQUOT). One that carries no number is
// still a failure: 0 would read as success.
const errorNumber = (e) =>
  Math.abs(Number.isInteger(e?.errno) ? e.errno : 0) || errno[e?.code] || errno.EIO;

const systemError = (code) => Object.assign(new Error(code), { code });

// A file on disk, read in pieces where the module asks for them. The
// module reads each file once, from its start on: what cannot seek (a FIFO,
// a device) is read where it stands, as the native build reads it.
function diskFile(name) {
  let fd;
  let seekable;
  try {
    fd = fs.openSync(name, 'r');
    seekable = fs.fstatSync(fd).isFile();
  } catch {
    if (fd !== undefined) fs.closeSync(fd);
    return undefined;
  }
  return {
    read: (position, into) => fs.readSync(fd, into, 0, into.length, seekable ? position : null),
    close: () => fs.closeSync(fd),
  };
}

// Writes all of `bytes` at `position` on, or where the file stands when
// `position` is null (a device or a pipe).
function writeAll(fd, bytes, position) {
  for (let at = 0; at < bytes.length;) {
    const n = fs.writeSync(fd, bytes, at, bytes.length - at,
      position === null ? null : position + at);
    if (n <= 0) throw systemError('EIO');
    at += n;
  }
}

// Signals whose default action ends the run and that a listener may take;
// faults (SIGSEGV and its kind) still end it at once. While an old file is
// being replaced they wait: the launcher's writes are synchronous, and a
// signal that ended it halfway would leave the temporary behind or the old
// file half written.
const EndingSignals = ['SIGHUP', 'SIGINT', 'SIGQUIT', 'SIGTERM', 'SIGALRM', 'SIGUSR1', 'SIGUSR2',
  'SIGXCPU', 'SIGVTALRM', 'SIGPROF', 'SIGIO', 'SIGPWR', 'SIGSYS', 'SIGSTKFLT']
  .filter((s) => s in os.constants.signals);
let holding = false;
let held = null;  // the first signal that came while holding

function holdSignals() {
  if (holding) return;
  holding = true;
  for (const s of EndingSignals) process.on(s, () => { held ??= s; });
}

// Once the run is done: ends it as a signal that waited would have.
async function endAsHeldSignal() {
  if (!holding) return;
  // A signal that came during the run is handed to its listener by the
  // event loop's next turns.
  for (let turn = 0; turn < 2; ++turn) await new Promise((resolve) => setImmediate(resolve));
  for (const s of EndingSignals) process.removeAllListeners(s);
  if (held) process.kill(process.pid, held);
}

// Proves that the file system has room for `bytes` beside the file `name`:
// writes them to a new temporary there, flushes and removes it. The
// temporary is made with no permission bits at all, so that nobody else can
// open it whatever a default ACL of the directory grants. A directory closed
// to new files proves nothing and is no failure; anything else, no room
// above all, is thrown.
function proveRoom(name, bytes) {
  let dir;
  try {
    dir = path.dirname(fs.realpathSync.native(name));
  } catch {
    dir = path.dirname(name);
  }
  let temporary;
  let fd;
  for (let tries = 0; fd === undefined; ++tries) {
    temporary = path.join(dir, `.zova-${crypto.randomBytes(6).toString('hex')}`);
    try {
      fd = fs.openSync(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY, 0);
    } catch (e) {
      if (e.code === 'EEXIST' && tries < 100) continue;
      if (e.code === 'EACCES' || e.code === 'EPERM' || e.code === 'EROFS') return;
      throw e;
    }
  }
  let failure = null;
  try {
    writeAll(fd, bytes, 0);
    fs.fsyncSync(fd);
  } catch (e) {
    failure = e;
  }
  try {
    fs.closeSync(fd);
  } catch (e) {
    failure ??= e;
  }
  fs.unlinkSync(temporary);
  if (failure) throw failure;
}

// Puts `bytes` into the old file through `fd`, in place: the same inode, so
// the same owner, group, mode, extended attributes and ACLs. The part beyond
// the old length is written first and taken back if it fails, so that a
// failure for want of room leaves the old bytes as they were.
function overwrite(fd, mode, bytes) {
  const size = fs.fstatSync(fd).size;
  if (bytes.length > size) {
    try {
      writeAll(fd, bytes.subarray(size), size);
    } catch (e) {
      try {
        fs.ftruncateSync(fd, size);
      } catch {
        // The first failure is the one to report.
      }
      throw e;
    }
  }
  writeAll(fd, bytes.subarray(0, Math.min(size, bytes.length)), 0);
  if (bytes.length < size) fs.ftruncateSync(fd, bytes.length);
  fs.fsyncSync(fd);
  // A write by a user without CAP_FSETID clears the set-user-ID and
  // set-group-ID bits; the file's owner may set them again, nobody else.
  if ((fs.fstatSync(fd).mode & 0o7777) !== mode) {
    try {
      fs.fchmodSync(fd, mode);
    } catch {
      // Fewer bits than before, never more.
    }
  }
}

// The output of the run, opened when the module asks for it: name → { fd,
// mode, made }, mode the permission bits of the regular file it replaces, or
// null for a file made new (or a device) that takes the bytes as they come;
// made when nothing stood under the name before.
const outputs = new Map();

// Opens the output `name` as the native build does, so that what cannot be
// opened fails before anything is written. An existing regular file is
// opened for writing but left as it is, to be replaced once the new bytes
// are whole; anything else is created or opened and truncated.
function openOutput(name) {
  if (name === '') return false;
  let old = null;
  try {
    old = fs.statSync(name);
  } catch {
    // Nothing there, or nothing reachable: the open below says which.
  }
  let absent = false;
  try {
    fs.lstatSync(name);
  } catch (e) {
    absent = e.code === 'ENOENT';
  }
  try {
    if (old?.isFile()) {
      outputs.set(name, { fd: fs.openSync(name, O_WRONLY | O_NOCTTY), mode: old.mode & 0o7777 });
    } else {
      const fd = fs.openSync(name, O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY, 0o666);
      outputs.set(name, { fd, mode: null, made: absent });
    }
    return true;
  } catch {
    return false;
  }
}

// Writes the output's bytes: all of them (`whole`), or those written before
// a failure, which only a new file (or a device) keeps. A file that this run
// made and that a failed write or close leaves short is removed. Returns 0
// or an error number.
function writeOutput(name, bytes, whole) {
  const out = outputs.get(name);
  if (out === undefined) return errno.EBADF;
  outputs.delete(name);
  let error = 0;
  try {
    if (out.mode === null) {
      writeAll(out.fd, bytes, null);
    } else if (whole) {
      holdSignals();
      proveRoom(name, bytes);
      overwrite(out.fd, out.mode, bytes);
    }
  } catch (e) {
    error = errorNumber(e);
  }
  try {
    fs.closeSync(out.fd);
  } catch (e) {
    error ||= errorNumber(e);
  }
  if (out.made && error) {
    try {
      fs.unlinkSync(name);
    } catch {
      // Gone already, or never reachable by its name.
    }
  }
  return error;
}

// Files are opened when the module asks for them, one at a time, as the
// console builds do.
const files = {
  get: diskFile,
  has: (name) => fs.existsSync(name),
  isFile: (name) => {
    try {
      return fs.statSync(name).isFile();
    } catch {
      return false;
    }
  },
  create: openOutput,
  write: writeOutput,
};

const zova = await loadZova(fs.readFileSync(new URL('./zova.wasm', import.meta.url)));
const { console: bytes, status } = zova.run(process.argv.slice(2), files);
// An old file whose replacement was abandoned is left as it was; a file
// made for an output that never got its bytes goes.
for (const [name, { fd, made }] of outputs) {
  fs.closeSync(fd);
  if (made) fs.rmSync(name, { force: true });
}
try {
  for (let at = 0; at < bytes.length;) {
    try {
      at += fs.writeSync(1, bytes, at);
    } catch (e) {
      if (e.code !== 'EAGAIN') throw e;
    }
  }
} catch {
  // A console that went away does not change the run's status.
}
process.exitCode = status;
await endAsHeldSignal();
