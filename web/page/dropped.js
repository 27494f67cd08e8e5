// The files of a drop, those in dropped folders too: each file dropped as
// it is, and of a folder (at any depth) the files that `wanted(name)`
// takes, by path. The entries are taken at once: the drop's items are gone
// once the event has ended.
export async function droppedFiles(transfer, wanted = () => true) {
  const entries = [...transfer.items].map(item => item.webkitGetAsEntry?.()).filter(Boolean);
  if (entries.length === 0) return [...transfer.files];
  const file = entry => new Promise((resolve, reject) => entry.file(resolve, reject));
  const inFolders = [];
  const walk = async entry => {
    if (entry.isFile) {
      if (wanted(entry.name)) inFolders.push([entry.fullPath, await file(entry)]);
    } else if (entry.isDirectory) {
      const reader = entry.createReader();
      for (;;) {
        const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
        if (batch.length === 0) break;
        for (const e of batch) await walk(e);
      }
    }
  };
  const files = [];
  for (const entry of entries) {
    if (entry.isFile) files.push(await file(entry));
    else {
      inFolders.length = 0;
      await walk(entry);
      // A folder's listing comes in no particular order.
      inFolders.sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
      files.push(...inFolders.map(([, f]) => f));
    }
  }
  return files;
}
