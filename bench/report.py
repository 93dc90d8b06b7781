#!/usr/bin/env python3
"""Runs every benchmark binary in a build folder and prints each figure against its budget.

usage: report.py BUILD_BENCH_DIR [--filter REGEX] [--repetitions N]

A figure is the median over the repetitions. The ratio is figure / budget: at or below 1.00 the
target holds.
"""
import argparse
import json
import pathlib
import subprocess
import sys

# benchmark name -> [(what is measured, counter or "time", unit, budget or None)]
BUDGETS = {
    "BM_FrameDispatch10k": [("one frame's dispatch, 10,000 behaviours", "time", "us", 20.0)],
    "BM_RoutineResume": [("one routine resume", "ns_per_resume", "ns", 50.0)],
    "BM_DelayedCallDue": [("one delayed call falling due", "ns_per_call", "ns", 100.0)],
    "BM_SteadyFrameAllocations": [("heap allocations in a steady frame", "allocs_per_frame", "allocs", 0.0)],
    "BM_LoadTheme1": [("loading the Theme1 scene file", "time", "ms", 20.0)],
    "BM_Mix32Sources": [("mixing 32 sources at 48 kHz, share of one core", "core_percent", "%", 5.0)],
    "BM_RenderLevelFrame": [("draw calls of a 500-piece level frame", "draw_calls", "calls", 150.0),
                            ("frame of a 500-piece level, 1280x720 offscreen", "time", "ms", None)],
    "BM_PhysicsRaycast500": [("ray query, 500 static colliders", "time", "us", 1.0)],
    "BM_PhysicsCapsuleCast500": [("capsule cast, 500 static colliders", "time", "us", 10.0)],
    "BM_PhysicsStepPlayer500": [("physics step, player and 500 colliders", "time", "us", 30.0)],
    "BM_PlayClipAt": [("one-shot sound from the pool", "time", "us", 2.0),
                      ("heap allocations per one-shot", "allocs_per_call", "allocs", 0.0)],
    "BM_NavBake": [("baking a theme level", "time", "ms", 150.0)],
    "BM_NavLoadFromCache": [("loading a theme level's mesh from the cache", "time", "ms", 5.0)],
    "BM_NavPathQuery": [("path query, p95", "p95_us", "us", 100.0)],
    "BM_NavCrowd20": [("20 agents' crowd update", "time", "us", 300.0)],
    "BM_Wave30SpawnFrame": [("the frame a wave of 30 NPCs spawns in", "time", "ms", 2.0)],
    "BM_OriginShift200Objects30Npcs": [("origin shift, 200 objects, 30 NPCs and the nav mesh", "time", "us", 1000.0)],
    "BM_Npc20Frame": [("20 NPCs' routines, updates and crowd, per frame", "time", "us", 300.0),
                      ("heap allocations per NPC frame", "allocs_per_frame", "allocs", 0.0)],
    "BM_WeaponBurst500": [("one round of a 30-round burst, 500 colliders", "us_per_round", "us", 5.0),
                          ("heap allocations per burst, pool filled", "allocs_per_burst", "allocs", 0.0)],
    "BM_Blast50Bodies20Npcs": [("one blast among 50 bodies and 20 NPCs", "time", "us", 100.0),
                               ("heap allocations per blast, level warm", "allocs_per_blast", "allocs", 0.0)],
    "BM_AdLayerIdleFrame": [("the ad layer's work in a frame, no ad showing", "time", "us", 2.0),
                            ("heap allocations per idle ad frame", "allocs_per_frame", "allocs", 0.0)],
    "BM_AdCardFirstFrame": [("show call to the ad card's first frame, 1280x720", "time", "ms", 16.0)],
    "BM_MissionFrame15": [("headless mission frame, 15 NPCs fighting", "time", "ms", 0.25),
                          ("heap allocations per mission frame", "allocs_per_frame", "allocs", 0.0)],
    "BM_LoadingPage": [("longest loading-page frame while mission 1 loads", "max_frame_ms", "ms", 8.0),
                       ("the frame the mission replaces the loading page", "switch_ms", "ms", None)],
    "BM_MenuFrame": [("main menu frame, animations running", "time", "ms", 1.0),
                     ("heap allocations per steady menu frame", "allocs_per_frame", "allocs", 0.0)],
    "BM_MinimapMissionFrame": [("rendered fps the minimap takes from a mission frame, 1280x720", "fps_lost_percent", "%", 15.0),
                               ("rendered mission frames per second with the minimap", "fps_on", "fps", None),
                               ("rendered mission frames per second without it", "fps_off", "fps", None)],
    "BM_MissionFrame15Firing": [("headless mission frame, 15 NPCs fighting, the player firing", "time", "ms", None),
                                ("heap allocations per firing mission frame", "allocs_per_frame", "allocs", None)],
}

UNIT_SCALE = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def run(binary, filt, reps):
    cmd = [str(binary), "--benchmark_format=json", f"--benchmark_repetitions={reps}",
           "--benchmark_report_aggregates_only=true"]
    if filt:
        cmd.append(f"--benchmark_filter={filt}")
    out = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
    return json.loads(out)["benchmarks"] if out.strip() else []


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("dir")
    ap.add_argument("--filter", default="")
    ap.add_argument("--repetitions", type=int, default=5)
    args, _ = ap.parse_known_args()
    binaries = sorted(p for p in pathlib.Path(args.dir).glob("bench_*") if p.is_file())
    if not binaries:
        print(f"no benchmark binaries in {args.dir}", file=sys.stderr)
        return 1
    missed = 0
    print(f"{'benchmark':34} {'figure':>14} {'budget':>12} {'ratio':>7}  what")
    for b in binaries:
        for row in run(b, args.filter, args.repetitions):
            if row.get("aggregate_name") != "median":
                continue
            name = row["run_name"].split("/")[0]
            for what, key, unit, budget in BUDGETS.get(name, [(name, "time", row.get("time_unit", "ns"), None)]):
                if key == "time":
                    value = row["real_time"] * UNIT_SCALE[row["time_unit"]] / UNIT_SCALE[unit]
                else:
                    value = row.get(key, float("nan"))
                    if key.startswith("ns_per"):
                        value *= 1e9  # an inverted rate counter comes in seconds per item
                label = row["run_name"].replace("_median", "")
                if budget is None:
                    print(f"{label:34} {value:11.3f} {unit:<3} {'-':>12} {'-':>7}  {what}")
                    continue
                ratio = value / budget if budget else (0.0 if value == 0 else float("inf"))
                mark = "" if value <= budget else "  <-- over budget"
                missed += value > budget
                print(f"{label:34} {value:11.3f} {unit:<3} {budget:9.3f} {unit:<3}{ratio:6.2f}  {what}{mark}")
    return 0 if missed == 0 else 3


if __name__ == "__main__":
    sys.exit(main())
