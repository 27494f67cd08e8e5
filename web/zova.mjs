#!/usr/bin/env node
// zova's web build as a console program on Node: `node zova.mjs ARG...` runs
// the module over the files of the working directory, writes its console
// bytes to standard output and the file it writes to disk, and exits with its
// status.

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { loadZova } from './zova.js';

const errorNumber = (e) => os.constants.errno[e.code] ?? 0;

// A file on disk, read in pieces where the module asks for them.
function diskFile(name) {
  let fd;
  try {
    fd = fs.openSync(name, 'r');
  } catch {
    return undefined;
  }
  return {
    read: (position, into) => fs.readSync(fd, into, 0, into.length, position),
    close: () => fs.closeSync(fd),
  };
}

// Whether `name` can be written: an existing file that opens for writing,
// or a new name in a directory that takes new files.
function canCreate(name) {
  if (name === '') return false;
  try {
    if (fs.existsSync(name)) {
      fs.closeSync(fs.openSync(name, fs.constants.O_WRONLY));
    } else {
      fs.accessSync(path.dirname(name), fs.constants.W_OK);
    }
    return true;
  } catch {
    return false;
  }
}

function writeFile(fd, bytes) {
  for (let at = 0; at < bytes.length;) at += fs.writeSync(fd, bytes, at);
}

// A whole output replaces an existing regular file of one link by a temporary
// beside it, renamed over it once written; anything else is written in place.
function writeOutput(name, bytes, whole) {
  let temporary = null;
  try {
    const old = fs.lstatSync(name, { throwIfNoEntry: false });
    if (whole && old?.isFile() && old.nlink === 1) {
      temporary = path.join(path.dirname(name), `.zova-${process.pid}-${Date.now()}`);
      let fd;
      try {
        fd = fs.openSync(temporary, 'wx', fs.statSync(name).mode & 0o7777);
      } catch {
        temporary = null;  // the directory takes no new file: in place
      }
      if (fd !== undefined) {
        try {
          writeFile(fd, bytes);
        } finally {
          fs.closeSync(fd);
        }
        fs.renameSync(temporary, name);
        return 0;
      }
    }
    const fd = fs.openSync(name, 'w');
    try {
      writeFile(fd, bytes);
    } finally {
      fs.closeSync(fd);
    }
    return 0;
  } catch (e) {
    if (temporary) fs.rmSync(temporary, { force: true });
    return errorNumber(e);
  }
}

// Files are opened when the module asks for them, one at a time, as the
// console builds do.
const files = {
  get: diskFile,
  has: (name) => fs.existsSync(name),
  create: canCreate,
  write: writeOutput,
};

const zova = await loadZova(fs.readFileSync(new URL('./zova.wasm', import.meta.url)));
const { console: bytes, status } = zova.run(process.argv.slice(2), files);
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
