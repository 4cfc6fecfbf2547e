// feedsmith driver: parses FILE with feedsmith's parseFeed REPEATS times and prints the JSON
// line of the bench/compare.py driver protocol. Decoding the bytes to text is timed too, as
// every other reader starts from bytes.
import { readFileSync } from "node:fs";
import { parseFeed } from "feedsmith";

function residentKb() {
  const line = readFileSync("/proc/self/status", "utf8")
    .split("\n")
    .find((l) => l.startsWith("VmRSS:"));
  return line ? Number(line.split(/\s+/)[1]) : 0;
}

const [path, repeatText] = process.argv.slice(2);
const data = readFileSync(path);
const repeats = Math.max(1, Number(repeatText));
const baseline = residentKb();
const walls = [];
let bestCpu = Infinity;
let items = 0;
for (let i = 0; i < repeats; i++) {
  const start = process.hrtime.bigint();
  const cpu = process.cpuUsage();
  const result = parseFeed(data.toString("utf8"));
  const used = process.cpuUsage(cpu);
  walls.push(Number(process.hrtime.bigint() - start) / 1e9);
  bestCpu = Math.min(bestCpu, (used.user + used.system) / 1e6);
  items = (result.feed.items ?? result.feed.entries ?? []).length;
}
walls.sort((a, b) => a - b);
console.log(JSON.stringify({ items, best: walls[0], median: walls[Math.floor(walls.length / 2)],
  best_cpu: bestCpu, baseline_kb: baseline }));
