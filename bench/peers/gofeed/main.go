// gofeed driver: parses FILE with gofeed REPEATS times and prints the JSON line of the
// bench/compare.py driver protocol. Built offline from Debian's Go packages (GOPATH mode).
package main

import (
	"bytes"
	"encoding/json"
	"fmt"
	"os"
	"sort"
	"strconv"
	"strings"
	"syscall"
	"time"

	"github.com/mmcdole/gofeed"
)

func residentKb() int {
	status, err := os.ReadFile("/proc/self/status")
	if err != nil {
		return 0
	}
	for _, line := range strings.Split(string(status), "\n") {
		if strings.HasPrefix(line, "VmRSS:") {
			kb, _ := strconv.Atoi(strings.Fields(line)[1])
			return kb
		}
	}
	return 0
}

func cpuSeconds() float64 {
	var usage syscall.Rusage
	syscall.Getrusage(syscall.RUSAGE_SELF, &usage)
	return float64(usage.Utime.Nano()+usage.Stime.Nano()) / 1e9
}

func main() {
	if len(os.Args) != 3 {
		fmt.Fprintln(os.Stderr, "usage: gofeed-driver FILE REPEATS")
		os.Exit(2)
	}
	data, err := os.ReadFile(os.Args[1])
	if err != nil {
		fmt.Fprintln(os.Stderr, err)
		os.Exit(1)
	}
	repeats, _ := strconv.Atoi(os.Args[2])
	if repeats < 1 {
		repeats = 1
	}
	baseline := residentKb()
	walls := []float64{}
	bestCPU, items := 0.0, 0
	for i := 0; i < repeats; i++ {
		start, cpu := time.Now(), cpuSeconds()
		feed, err := gofeed.NewParser().Parse(bytes.NewReader(data))
		if err != nil {
			fmt.Fprintln(os.Stderr, err)
			os.Exit(1)
		}
		used := cpuSeconds() - cpu
		walls = append(walls, time.Since(start).Seconds())
		if i == 0 || used < bestCPU {
			bestCPU = used
		}
		items = len(feed.Items)
	}
	sort.Float64s(walls)
	line, _ := json.Marshal(map[string]any{"items": items, "best": walls[0],
		"median": walls[len(walls)/2], "best_cpu": bestCPU, "baseline_kb": baseline})
	fmt.Println(string(line))
}
