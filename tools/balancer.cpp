// balancer: plays every level with a set of seeds through the autoplayer and writes how hard each
// level turned out to be (a CSV table and a plot), with a summary per chapter and a check of the
// difficulty goals.
//
//   balancer [--levels 1-200] [--seeds 20] [--jobs N] [--csv file] [--png file]
//            [--keep-replays DIR [--keep-defeats]]
//
// The work is split over N worker processes (fork), each a fresh headless game that plays one
// (level, seed) after another through LevelRunner; the parent hands out the next pair as soon as a
// worker reports, and takes a worker that crashes or hangs out of the run (its pair is reported as
// a crash) and starts another in its place.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "app/level_runner.h"

namespace {

// Expands the level and seed ranges into tasks, plays them in forked workers, and reduces the
// results by level and then by chapter for the console report, the goal check, the tables and the
// plot. Parent and child share the task list through fork, so only an index travels down one pipe
// and a fixed-size report comes back up another. The outcome of a task sits at the task's own
// index, and the later stages rely on that pairing. A table saved earlier can replace the playing,
// entering at the per-level statistics.
constexpr int kChapterSize = 10;

// --- goals ---------------------------------------------------------------------------------------
// The difficulty the curve aims at, as the autoplayer sees it.
constexpr double kFirstChapterMin = 0.90;  // chapter 1: won at least this often
constexpr double kLastChapterMin = 0.20;   // the last chapter: between these
constexpr double kLastChapterMax = 0.50;
constexpr double kEasierStepMax = 0.10;  // no chapter easier than the one before by more

// --- work ----------------------------------------------------------------------------------------

struct Task {
    int level;
    uint32_t seed;      // 1..N as asked for
    uint32_t gameSeed;  // what the game's generator is seeded with (see GameSeed)
};

// Each (level, seed) pair plays a game of its own. Levels of one ball range start from the same
// board for the same generator seed and play the same game up to their targets, so with the plain
// seed twenty seeds would be only twenty games per range, shared by every level of it.
uint32_t GameSeed(int level, uint32_t seed) {
    // The level fills the upper 32 bits and the seed the lower 32, so no two pairs start from the
    // same 64-bit value. Level 3 with seed 7 starts from 0x0000000300000007 before the constant is
    // added.
    uint64_t z = (static_cast<uint64_t>(level) << 32 | seed) + 0x9E3779B97F4A7C15ull;  // splitmix64
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Keeps the low 32 bits, so two different pairs can in rare cases end up with the same game
    // seed.
    const auto out = static_cast<uint32_t>(z);
    // Zero is never handed out as a seed; it becomes 1.
    return out != 0 ? out : 1;
}

// What a worker sends back: the task's index and its result (plain data, one write each).
struct Report {
    int task;
    LevelRunResult result;
    bool retiring;  // the worker stops after this one (see LevelRunner::Repeatable)
};
static_assert(sizeof(Report) < PIPE_BUF, "a report must go through the pipe in one piece");
static_assert(std::is_trivially_copyable_v<Report>, "a report is sent as its bytes");

// Holds the final state of one task. With `done` still false after the run, no worker ever
// reported the task, and Summarise counts it with the crashes.
struct Outcome {
    LevelRunResult result;
    bool done = false;
    bool crashed = false;  // the worker died or hung on this pair
};

// The child's side: a fresh game, then pairs read from `in` until the pipe closes.
[[noreturn]] void WorkerMain(int in, int out, const std::vector<Task>& tasks,
                             const LevelRunnerOptions& options) {
    // The inner block exists so that the runner is destroyed before _exit, which ends the process
    // without running any destructors of live locals.
    int code = 0;
    {
        LevelRunner runner(options);
        if (!runner.Init()) {
            std::fprintf(stderr, "balancer: a worker could not start the game\n");
            code = 1;
        } else {
            int index = 0;
            // Three things end the loop: end of file once the parent has closed its end, a short
            // read, and the index -1 that the parent sends when no tasks are left.
            while (::read(in, &index, sizeof index) == static_cast<ssize_t>(sizeof index) && index >= 0) {
                // The index refers to the child's own copy of `tasks`, made by fork, so the list
                // must be complete before the first worker starts and must not change during the
                // run.
                Report report{index, runner.Play(tasks[index].level, tasks[index].gameSeed), false};
                // This is asked after the game has been played, so the result just obtained is
                // still sent; only the games after it go to another process.
                report.retiring = !runner.Repeatable();
                if (::write(out, &report, sizeof report) != static_cast<ssize_t>(sizeof report)) break;
                if (report.retiring) break;  // a fresh worker takes over
            }
        }
    }
    ::_exit(code);
}

// The parent's view of one child process. -1 marks a closed pipe end, a missing process or an idle
// worker, and the loops over the workers test for it. `since` is the moment the current task was
// handed over and is the base of the hang check.
struct Worker {
    pid_t pid = -1;
    int toChild = -1, fromChild = -1;
    int task = -1;  // in flight, or -1
    std::chrono::steady_clock::time_point since;
};

// Creates a pipe for each direction and forks. In the child this call never returns, because
// WorkerMain ends the process; in the parent it fills `w` and leaves it idle until a task is
// given. `all` must hold every running worker, so that the child can close the pipe ends it
// inherited from them.
bool StartWorker(Worker& w, const std::vector<Task>& tasks, const LevelRunnerOptions& options,
                 std::vector<Worker>& all) {
    int down[2], up[2];
    if (::pipe(down) != 0) return false;
    if (::pipe(up) != 0) {
        ::close(down[0]);
        ::close(down[1]);
        return false;
    }
    // The child gets a copy of any unwritten stdio buffers. Flushing first keeps the same text
    // from being printed by both processes.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // Keep only this worker's ends: a sibling must see EOF when the parent closes its pipe.
        for (const Worker& other : all) {
            // Without this, a younger sibling would hold a copy of an older worker's write end.
            // That worker would then not see end of file when the parent closes its own copy, and
            // the wait in StopWorker could block.
            if (other.toChild >= 0) ::close(other.toChild);
            if (other.fromChild >= 0) ::close(other.fromChild);
        }
        ::close(down[1]);
        ::close(up[0]);
        WorkerMain(down[0], up[1], tasks, options);
    }
    ::close(down[0]);
    ::close(up[1]);
    // From here the parent owns both remaining pipe ends and the process; StopWorker gives all of
    // them back.
    w.pid = pid;
    w.toChild = down[1];
    w.fromChild = up[0];
    w.task = -1;
    return true;
}

// Closes the pipes before waiting, as an idle worker only leaves its read loop at end of file. Can
// be called again, or for a worker that never started: the fields are then -1 and every step is
// skipped.
void StopWorker(Worker& w, bool kill) {
    if (w.toChild >= 0) ::close(w.toChild);
    if (w.fromChild >= 0) ::close(w.fromChild);
    w.toChild = w.fromChild = -1;
    if (w.pid > 0) {
        // A worker that hangs would never notice the closed pipe, so it has to be killed or the
        // wait would not end. A retiring or idle worker leaves by itself and needs no signal.
        if (kill) ::kill(w.pid, SIGKILL);
        int status = 0;
        ::waitpid(w.pid, &status, 0);
    }
    w.pid = -1;
}

// Runs every task over `jobs` workers; prints progress to stderr.
std::vector<Outcome> RunAll(const std::vector<Task>& tasks, int jobs, const LevelRunnerOptions& options,
                            double hangSeconds, bool progress) {
    // Has one slot per task from the start, so results can arrive in any order and still land at
    // the index of their task.
    std::vector<Outcome> outcomes(tasks.size());
    // Starts no more workers than there are tasks: 8 jobs for 3 tasks make 3 workers. The vector
    // is never resized afterwards, which keeps the Worker pointers taken in the poll loop valid.
    std::vector<Worker> workers(static_cast<size_t>(std::max(1, std::min<int>(jobs, (int)tasks.size()))));
    size_t next = 0, finished = 0;
    auto give = [&](Worker& w) {
        // Advances `next` once per task handed out, so no task is given twice. When none is left
        // the worker receives -1, leaves its loop, and is no longer polled because its task is -1.
        int index = next < tasks.size() ? static_cast<int>(next++) : -1;
        if (::write(w.toChild, &index, sizeof index) != static_cast<ssize_t>(sizeof index)) index = -1;
        w.task = index;
        w.since = std::chrono::steady_clock::now();
    };
    // Gives up on a worker. Its current task is marked as crashed and counted as finished, since
    // the main loop waits for `finished` to reach the number of tasks; the task is not tried
    // again. A replacement is started only while there are tasks left to hand out.
    auto lose = [&](Worker& w, bool kill, const char* what) {
        if (w.task >= 0) {
            const Task& t = tasks[w.task];
            std::fprintf(stderr, "balancer: level %d seed %u: the worker %s\n", t.level, t.seed, what);
            Outcome& o = outcomes[w.task];
            o.done = o.crashed = true;
            // No report came back to fill these in, and WriteRuns takes the level and the game
            // seed of a row from the result.
            o.result.level = t.level;
            o.result.seed = t.gameSeed;
            ++finished;
        }
        StopWorker(w, kill);
        if (next < tasks.size() && StartWorker(w, tasks, options, workers)) give(w);
    };
    // If a start fails, the run goes on with the workers already running. The rest keep pid -1 and
    // are passed over by the poll loop.
    for (Worker& w : workers) {
        if (!StartWorker(w, tasks, options, workers)) {
            std::fprintf(stderr, "balancer: cannot start a worker\n");
            break;
        }
        give(w);
    }
    int lastShown = -1;
    while (finished < tasks.size()) {
        // Rebuilt on each pass, because a replaced worker has new descriptors and an idle one must
        // not be watched. `owners` runs parallel to `fds` and leads from a descriptor back to its
        // worker.
        std::vector<pollfd> fds;
        std::vector<Worker*> owners;
        for (Worker& w : workers)
            if (w.pid > 0 && w.task >= 0) {
                fds.push_back({w.fromChild, POLLIN, 0});
                owners.push_back(&w);
            }
        // Tasks that were never handed out keep `done` false when the run stops here.
        if (fds.empty()) break;  // no worker left to ask
        ::poll(fds.data(), fds.size(), 1000);
        for (size_t i = 0; i < fds.size(); ++i) {
            Worker& w = *owners[i];
            // A closed pipe counts as readable too: the read then returns 0 bytes, which fails the
            // size test below and leads to `lose`.
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                Report report;
                const ssize_t got = ::read(w.fromChild, &report, sizeof report);
                // The report has to be complete and belong to the task in flight. Anything else
                // means the worker cannot be relied on any more, and it is replaced.
                if (got == static_cast<ssize_t>(sizeof report) && report.task == w.task) {
                    outcomes[report.task].result = report.result;
                    outcomes[report.task].done = true;
                    ++finished;
                    if (report.retiring) {
                        // Cleared before the stop because this task is already counted. The
                        // process is leaving by itself, so it is waited for and not killed.
                        w.task = -1;
                        StopWorker(w, false);
                        if (next < tasks.size() && StartWorker(w, tasks, options, workers)) give(w);
                    } else {
                        give(w);
                    }
                } else {
                    lose(w, true, "died");
                }
            } else if (std::chrono::duration<double>(std::chrono::steady_clock::now() - w.since).count() >
                       hangSeconds) {
                lose(w, true, "hung and was stopped");
            }
        }
        const int shown = static_cast<int>(100 * finished / tasks.size());
        // Compares tenths, so a line appears when another ten percent is crossed. With 4000 tasks
        // the first one comes at 400 finished: below that `shown / 10` is 0, and so is -1 / 10 in
        // integer division.
        if (progress && shown / 10 != lastShown / 10) {
            std::fprintf(stderr, "  %3d %% (%zu of %zu)\n", shown, finished, tasks.size());
            lastShown = shown;
        }
    }
    for (Worker& w : workers) StopWorker(w, false);  // closing the pipe ends the worker
    return outcomes;
}

// --- statistics ----------------------------------------------------------------------------------

struct LevelStats {
    int level = 0, chapter = 0;
    bool collect = false;
    int target = 0, stepBudget = 0, fruitNeeded = 0;
    int runs = 0, wins = 0, timeouts = 0, stalls = 0, crashes = 0;
    double winRate = 0;
    double scoreOverTarget = 0;     // mean over runs, score at the result (before any conversion)
    double stepsLeftAtTarget = -1;  // mean over wins; -1 without wins
    double stepsUsed = 0;           // mean over runs, at the result
    double fruitCaught = 0;         // mean over runs (collect levels)
    double gameSeconds = 0;         // mean over runs
};

// The win rate is first a sum over the levels and becomes their plain mean at the end of Chapters.
// `stepsLeftLevels` counts the levels with at least one win, the only ones that have a steps-left
// figure.
struct ChapterStats {
    int chapter = 0, levels = 0, collectLevels = 0, timeouts = 0, stalls = 0, crashes = 0;
    double winRate = 0, minWinRate = 1, stepsLeft = 0;
    int minLevel = 0, stepsLeftLevels = 0;
};

// Adds up the runs per level and then turns the sums into means. Needs `outcomes` to be parallel
// to `tasks`. The result comes out in ascending level order because it is read from a std::map.
std::vector<LevelStats> Summarise(const std::vector<Task>& tasks, const std::vector<Outcome>& outcomes) {
    std::map<int, LevelStats> by;
    std::map<int, int> winsWithSteps;
    std::map<int, double> stepsLeftSum;
    for (size_t i = 0; i < tasks.size(); ++i) {
        const Outcome& o = outcomes[i];
        LevelStats& s = by[tasks[i].level];
        s.level = tasks[i].level;
        // Levels count from 1, so the subtraction keeps level 10 in chapter 1, while level 11
        // opens chapter 2.
        s.chapter = (s.level - 1) / kChapterSize + 1;
        ++s.runs;
        // A lost run counts as a run but adds nothing to the sums, as its result holds no played
        // game.
        if (!o.done || o.crashed) {
            ++s.crashes;
            continue;
        }
        const LevelRunResult& r = o.result;
        s.collect = r.collect;
        s.target = r.target;
        s.stepBudget = r.stepBudget;
        s.fruitNeeded = r.fruitNeeded;
        if (r.won) ++s.wins;
        if (r.timedOut) ++s.timeouts;
        if (r.stalled) ++s.stalls;
        // A won game may have been played on to its end screen, which changes the score and the
        // steps. Taking the values at the moment the target was reached keeps wins comparable with
        // and without --full. With a budget of 30 and 4 steps left, the win used 26.
        const int scoreAtResult = r.won ? r.scoreAtTarget : r.score;
        const int stepsAtResult = r.won ? r.stepBudget - r.stepsLeftAtTarget : r.stepsUsed;
        // A target of zero adds 0 instead of dividing by it.
        s.scoreOverTarget += r.target > 0 ? double(scoreAtResult) / r.target : 0;
        s.stepsUsed += stepsAtResult;
        s.fruitCaught += r.fruitCaught;
        s.gameSeconds += r.gameSeconds;
        // The steps left are averaged over wins alone, so they need a count and a sum of their
        // own.
        if (r.won && r.stepsLeftAtTarget >= 0) {
            ++winsWithSteps[s.level];
            stepsLeftSum[s.level] += r.stepsLeftAtTarget;
        }
    }
    std::vector<LevelStats> out;
    for (auto& [level, s] : by) {
        const int played = s.runs - s.crashes;
        // Crashed runs stay in the divisor here but not in the means below. With 20 runs, 2
        // crashes and 9 wins the rate is 0.45, while the mean score is taken over 18 games.
        s.winRate = s.runs > 0 ? double(s.wins) / s.runs : 0;
        if (played > 0) {
            s.scoreOverTarget /= played;
            s.stepsUsed /= played;
            s.fruitCaught /= played;
            s.gameSeconds /= played;
        }
        // Otherwise the field keeps its default of -1, which the table writes as an empty column
        // and the plot skips.
        if (winsWithSteps[level] > 0) s.stepsLeftAtTarget = stepsLeftSum[level] / winsWithSteps[level];
        out.push_back(s);
    }
    return out;
}

// Expects levels with at least one run behind them. Each level weighs the same in its chapter's
// win rate, whatever its number of runs, and a chapter played in part is averaged over the levels
// present.
std::vector<ChapterStats> Chapters(const std::vector<LevelStats>& levels) {
    std::map<int, ChapterStats> by;
    for (const LevelStats& l : levels) {
        ChapterStats& c = by[l.chapter];
        c.chapter = l.chapter;
        ++c.levels;
        c.collectLevels += l.collect ? 1 : 0;
        c.timeouts += l.timeouts;
        c.stalls += l.stalls;
        c.crashes += l.crashes;
        c.winRate += l.winRate;
        // The second test lets the first level in even at a rate of 1.0, which is not below the
        // starting minimum. Without it a chapter won every time would name level 0 as its hardest.
        // On a tie the earlier level stays.
        if (l.winRate < c.minWinRate || c.minLevel == 0) {
            c.minWinRate = std::min(c.minWinRate, l.winRate);
            c.minLevel = l.level;
        }
        if (l.stepsLeftAtTarget >= 0) {
            c.stepsLeft += l.stepsLeftAtTarget;
            ++c.stepsLeftLevels;
        }
    }
    std::vector<ChapterStats> out;
    for (auto& [n, c] : by) {
        c.winRate /= c.levels;
        if (c.stepsLeftLevels > 0) c.stepsLeft /= c.stepsLeftLevels;
        out.push_back(c);
    }
    return out;
}

// The order and number of the columns are a contract with ReadCsv, which expects exactly 15 values
// in a row. A new column has to be added to the header, to this format and to the reader together.
bool WriteCsv(const std::string& file, const std::vector<LevelStats>& levels) {
    std::FILE* f = std::fopen(file.c_str(), "w");
    if (!f) return false;
    std::fprintf(f,
                 "level,chapter,type,target,step_budget,fruit_needed,runs,win_rate,mean_score_over_target,"
                 "mean_steps_left_at_target,mean_steps_used,mean_fruit_caught,timeouts,stalls,crashes\n");
    for (const LevelStats& l : levels) {
        // Stays empty for a level without wins, so that a spreadsheet does not average a -1 into
        // the column.
        char left[32] = "";
        if (l.stepsLeftAtTarget >= 0) std::snprintf(left, sizeof left, "%.2f", l.stepsLeftAtTarget);
        std::fprintf(f, "%d,%d,%s,%d,%d,%d,%d,%.3f,%.3f,%s,%.2f,%.2f,%d,%d,%d\n", l.level, l.chapter,
                     l.collect ? "collect" : "score", l.target, l.stepBudget, l.fruitNeeded, l.runs,
                     l.winRate, l.scoreOverTarget, left, l.stepsUsed, l.fruitCaught, l.timeouts, l.stalls,
                     l.crashes);
    }
    // Buffered text may reach the disk only at the close, so a failed write can show up here
    // first.
    return std::fclose(f) == 0;
}

// Reads a table written by WriteCsv back (to draw or check it again without playing).
bool ReadCsv(const std::string& file, std::vector<LevelStats>& out) {
    std::FILE* f = std::fopen(file.c_str(), "r");
    if (!f) return false;
    char line[512];
    bool header = true;
    while (std::fgets(line, sizeof line, f)) {
        if (header) {
            header = false;
            continue;
        }
        LevelStats l;
        char type[16] = "", left[32] = "";
        // The steps-left column is empty for a level never won.
        std::string text = line;
        // sscanf cannot match an empty field, so ",," becomes ",-1,". That also brings back the -1
        // with which LevelStats marks a level without wins.
        for (size_t at = text.find(",,"); at != std::string::npos; at = text.find(",,"))
            text.insert(at + 1, "-1");
        // The widths 15 and 31 leave room for the terminating zero in the two buffers.
        if (std::sscanf(text.c_str(), "%d,%d,%15[^,],%d,%d,%d,%d,%lf,%lf,%31[^,],%lf,%lf,%d,%d,%d", &l.level,
                        &l.chapter, type, &l.target, &l.stepBudget, &l.fruitNeeded, &l.runs, &l.winRate,
                        &l.scoreOverTarget, left, &l.stepsUsed, &l.fruitCaught, &l.timeouts, &l.stalls,
                        &l.crashes) != 15)
            continue;
        l.collect = std::string(type) == "collect";
        l.stepsLeftAtTarget = std::atof(left);
        // The table holds no wins, only the rate with three decimals. Rounding recovers the count:
        // 0.350 of 20 runs gives 7.
        l.wins = static_cast<int>(std::lround(l.winRate * l.runs));
        out.push_back(l);
    }
    std::fclose(f);
    return !out.empty();
}

// One line per run; game_seed replays it: fizzlebrook --level L --autoplay --seed game_seed.
bool WriteRuns(const std::string& file, const std::vector<Task>& tasks,
               const std::vector<Outcome>& outcomes) {
    std::FILE* f = std::fopen(file.c_str(), "w");
    if (!f) return false;
    std::fprintf(f,
                 "level,seed,game_seed,won,timed_out,stalled,crashed,score,score_at_target,target,steps_used,"
                 "step_budget,"
                 "steps_left_at_target,fruit_caught,fruit_needed,game_seconds,frames\n");
    // Loops over the outcomes and not the tasks: with --from-csv nothing was played, the outcomes
    // are empty, and the file holds just its header.
    for (size_t i = 0; i < outcomes.size(); ++i) {
        const Outcome& o = outcomes[i];
        const LevelRunResult& r = o.result;
        std::fprintf(f, "%d,%u,%u,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%.1f,%lld\n", r.level, tasks[i].seed,
                     r.seed, r.won ? 1 : 0, r.timedOut ? 1 : 0, r.stalled ? 1 : 0, o.crashed ? 1 : 0, r.score,
                     r.scoreAtTarget, r.target, r.stepsUsed, r.stepBudget, r.stepsLeftAtTarget, r.fruitCaught,
                     r.fruitNeeded, r.gameSeconds, r.frames);
    }
    return std::fclose(f) == 0;
}

// Checks the difficulty goals; prints one line per goal. True when all hold.
bool CheckGoals(const std::vector<LevelStats>& levels, const std::vector<ChapterStats>& chapters,
                bool wholeSet) {
    bool all = true;
    auto line = [&](bool ok, const std::string& text) {
        std::printf("  [%s] %s\n", ok ? " ok " : "MISS", text.c_str());
        all = all && ok;
    };
    char buf[256];
    std::string never;
    for (const LevelStats& l : levels)
        if (l.wins == 0) never += (never.empty() ? "" : ", ") + std::to_string(l.level);
    line(never.empty(), never.empty() ? "every level won at least once" : "never won: levels " + never);
    if (chapters.empty()) return all;
    // The goal applies only if chapter 1 was played; a run over levels 51-100 starts with chapter
    // 6 and skips it.
    if (chapters.front().chapter == 1) {
        std::snprintf(buf, sizeof buf, "chapter 1 won %.1f %% of the time (goal >= %.0f %%)",
                      100 * chapters.front().winRate, 100 * kFirstChapterMin);
        line(chapters.front().winRate >= kFirstChapterMin, buf);
    }
    // In a partial run the last chapter present is not the end of the curve, so its band would
    // mean nothing.
    if (wholeSet) {
        const ChapterStats& last = chapters.back();
        std::snprintf(buf, sizeof buf, "chapter %d (the last) won %.1f %% of the time (goal %.0f-%.0f %%)",
                      last.chapter, 100 * last.winRate, 100 * kLastChapterMin, 100 * kLastChapterMax);
        line(last.winRate >= kLastChapterMin && last.winRate <= kLastChapterMax, buf);
    }
    std::string easier;
    for (size_t i = 1; i < chapters.size(); ++i) {
        const double jump = chapters[i].winRate - chapters[i - 1].winRate;
        // Compares chapters only when their numbers follow each other, as a table may have gaps. A
        // rise from 0.70 in chapter 4 to 0.82 in chapter 5 is listed as "5 (+12.0)".
        if (chapters[i].chapter == chapters[i - 1].chapter + 1 && jump > kEasierStepMax) {
            std::snprintf(buf, sizeof buf, "%s%d (+%.1f)", easier.empty() ? "" : ", ", chapters[i].chapter,
                          100 * jump);
            easier += buf;
        }
    }
    std::snprintf(buf, sizeof buf, "no chapter easier than the one before by more than %.0f points",
                  100 * kEasierStepMax);
    line(easier.empty(), easier.empty() ? buf : "easier than the chapter before: " + easier);
    std::string unmixed;
    // Looks at complete chapters only: a few levels picked from a chapter may well share one type
    // although the chapter is mixed.
    for (const ChapterStats& c : chapters)
        if (c.chapter > 1 && c.levels == kChapterSize &&
            (c.collectLevels == 0 || c.collectLevels == c.levels))
            unmixed += (unmixed.empty() ? "" : ", ") + std::to_string(c.chapter);
    line(unmixed.empty(), unmixed.empty() ? "score and collect levels mixed after chapter 1"
                                          : "chapters with one type only: " + unmixed);
    // "A little harder": the last levels are won less often than the rest of their chapters on
    // the whole, and none clearly more often than its own chapter (by more than two standard
    // errors of its rate: with 20 runs a level's rate alone wanders by about ten points).
    std::string softEnds;
    double endSum = 0, restSum = 0;
    int ends = 0;
    for (const ChapterStats& c : chapters) {
        // The comparison needs the whole chapter, since the division below assumes nine other
        // levels.
        if (c.levels != kChapterSize) continue;
        double others = 0;
        const LevelStats* end = nullptr;
        for (const LevelStats& l : levels) {
            if (l.chapter != c.chapter) continue;
            if (l.level % kChapterSize == 0)
                end = &l;
            else
                others += l.winRate;
        }
        others /= kChapterSize - 1;
        if (!end || end->runs == 0) continue;
        endSum += end->winRate;
        restSum += others;
        ++ends;
        // Kept away from 0 and 1, where the error would come out as zero and the slightest
        // difference would count as clear.
        const double p = std::clamp(others, 0.05, 0.95);
        // Standard error of a share over `runs` games. With the others at 0.60 and 20 runs it is
        // about 0.11, so an end level won 85 % of the time is flagged (the limit is near 0.82) and
        // one won 80 % is not.
        const double error = std::sqrt(p * (1 - p) / end->runs);
        if (end->winRate > others + 2 * error && end->winRate < 1.0)
            softEnds += (softEnds.empty() ? "" : ", ") + std::to_string(end->level);
    }
    if (ends > 0) {
        std::snprintf(buf, sizeof buf, "chapter ends won %.1f %% of the time, the rest %.1f %%",
                      100 * endSum / ends, 100 * restSum / ends);
        // Both conditions must hold: the chapter ends are harder on the whole, and no single one
        // stands out as easier.
        line(endSum < restSum && softEnds.empty(),
             softEnds.empty() ? buf : std::string(buf) + "; clearly easier than their chapter: " + softEnds);
    }
    return all;
}

// --- plot ----------------------------------------------------------------------------------------

struct Rgb {
    Uint8 r, g, b;
};
// The game's palette (tools/art/common.py).
constexpr Rgb kNightTop{0x14, 0x0c, 0x38}, kNightMid{0x2b, 0x1a, 0x63}, kNightLow{0x4a, 0x2a, 0x7e},
    kCream{0xff, 0xf6, 0xe8}, kGold{0xff, 0xc8, 0x3d}, kMint{0x5f, 0xe0, 0xb8}, kPink{0xff, 0x8f, 0xb8},
    kSky{0x5c, 0xc8, 0xff}, kRed{0xff, 0x5d, 0x6c}, kViolet{0xa3, 0x7b, 0xff};

// Draws into a plain memory surface through SDL's software renderer, so no window is needed. The
// constructor does not throw when something cannot be created; the caller has to ask ok() before
// drawing. Coordinates are pixels from the top left.
class Plot {
  public:
    Plot(int w, int h, const std::string& fontFile) : w_(w), h_(h) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
        // Lets the alpha values passed to Fill take effect; without blending they would overwrite
        // what lies beneath.
        if (renderer_) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        if (TTF_WasInit() || TTF_Init() == 0) {
            ownTtf_ = true;
            for (int size : {18, 22, 34}) fonts_[size] = TTF_OpenFont(fontFile.c_str(), size);
        }
    }
    ~Plot() {
        // Fonts have to be closed before TTF_Quit, and the renderer goes before the surface it
        // draws on.
        for (auto& [size, f] : fonts_)
            if (f) TTF_CloseFont(f);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
        if (ownTtf_) TTF_Quit();
    }
    // at() is used because operator[] cannot be called on a const map. It does not throw, as the
    // three sizes are entered as null from the start.
    bool ok() const { return renderer_ && fonts_.at(18) && fonts_.at(22) && fonts_.at(34); }

    void Fill(int x, int y, int w, int h, Rgb c, Uint8 a = 255) {
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, a);
        SDL_Rect rect{x, y, w, h};
        SDL_RenderFillRect(renderer_, &rect);
    }
    // Blends top to mid over the upper half and mid to low over the lower half, one row at a time.
    // `u` runs from 0 to 1 within each half: at t = 0.75 it is 0.5, halfway between mid and low.
    void VerticalGradient(Rgb top, Rgb mid, Rgb low) {
        for (int y = 0; y < h_; ++y) {
            const float t = float(y) / float(h_ - 1);
            const Rgb a = t < 0.5f ? top : mid, b = t < 0.5f ? mid : low;
            const float u = t < 0.5f ? t * 2 : (t - 0.5f) * 2;
            Rgb c{Uint8(a.r + (b.r - a.r) * u), Uint8(a.g + (b.g - a.g) * u), Uint8(a.b + (b.b - a.b) * u)};
            Fill(0, y, w_, 1, c);
        }
    }
    // A line `width` pixels thick, as a quad.
    void Line(float x0, float y0, float x1, float y1, float width, Rgb c, Uint8 a = 255) {
        const float dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
        // A line without length has no direction, and the division below would produce NaN.
        if (len <= 0) return;
        // The normal scaled to half the width, added on one side and subtracted on the other. A
        // horizontal line of width 4 gives (0, 2), so the quad reaches 2 pixels up and down.
        const float nx = -dy / len * width / 2, ny = dx / len * width / 2;
        const SDL_Color col{c.r, c.g, c.b, a};
        SDL_Vertex v[4] = {{{x0 + nx, y0 + ny}, col, {0, 0}},
                           {{x1 + nx, y1 + ny}, col, {0, 0}},
                           {{x1 - nx, y1 - ny}, col, {0, 0}},
                           {{x0 - nx, y0 - ny}, col, {0, 0}}};
        // Two triangles that share the diagonal from corner 0 to corner 2.
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(renderer_, nullptr, v, 4, idx, 6);
    }
    // Text with its anchor at (x, y): align 0 left, 1 centre, 2 right; vertically centred.
    // With `backed`, on a dark patch so that it reads over the bars.
    void Text(const std::string& text, int size, int x, int y, Rgb c, int align = 0, double angle = 0,
              bool backed = false) {
        // Only sizes 18, 22 and 34 are loaded; any other yields null and the text is left out
        // without a message.
        TTF_Font* font = fonts_[size];
        if (!font || text.empty()) return;
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{c.r, c.g, c.b, 255});
        if (!s) return;
        SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
        SDL_Rect dst{x, y - s->h / 2, s->w, s->h};
        if (align == 1) dst.x -= s->w / 2;
        if (align == 2) dst.x -= s->w;
        if (backed) Fill(dst.x - 6, dst.y - 2, dst.w + 12, dst.h + 4, kNightTop, 210);
        if (t) {
            if (angle != 0) {
                // Turned text is centred on (x, y) whatever `align` says, because the copy rotates
                // it around the middle of this rectangle.
                dst = {x - s->w / 2, y - s->h / 2, s->w, s->h};
                SDL_RenderCopyEx(renderer_, t, nullptr, &dst, angle, nullptr, SDL_FLIP_NONE);
            } else {
                SDL_RenderCopy(renderer_, t, nullptr, &dst);
            }
            SDL_DestroyTexture(t);
        }
        SDL_FreeSurface(s);
    }
    bool Save(const std::string& file) {
        // Makes the renderer carry out drawing that is still queued, so the surface is complete
        // before it is encoded.
        SDL_RenderPresent(renderer_);
        return IMG_SavePNG(surface_, file.c_str()) == 0;
    }

  private:
    int w_, h_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::map<int, TTF_Font*> fonts_{{18, nullptr}, {22, nullptr}, {34, nullptr}};
    bool ownTtf_ = false;
};

// Two panels over the levels: the win rate (bars by level type, chapter means, the goal bands)
// and the mean steps left when the target was reached.
bool WritePng(const std::string& file, const std::vector<LevelStats>& levels,
              const std::vector<ChapterStats>& chapters, int seeds, const std::string& fontFile) {
    if (levels.empty()) return false;
    const int W = 1800, H = 1000;
    Plot p(W, H, fontFile);
    if (!p.ok()) {
        std::fprintf(stderr, "balancer: cannot draw the plot (%s)\n", SDL_GetError());
        return false;
    }
    p.VerticalGradient(kNightTop, kNightMid, kNightLow);

    const int first = levels.front().level, last = levels.back().level, n = last - first + 1;
    const int left = 110, right = W - 40;
    // All levels from first to last share the width: 1650 pixels over 200 levels give 8.25 each. A
    // number missing from the list leaves an empty column.
    const float colW = float(right - left) / float(n);
    // Gives the left edge of a level's column, so xOf(b + 1) is the right edge of level b.
    auto xOf = [&](double level) { return float(left + (level - first) * colW); };

    char buf[256];
    std::snprintf(buf, sizeof buf, "Fizzlebrook level balance: the autoplayer, %d seed%s per level", seeds,
                  seeds == 1 ? "" : "s");
    p.Text(buf, 34, W / 2, 40, kCream, 1);

    // Panel 1: win rate.
    const int top1 = 110, bottom1 = 640;
    // Pixel rows grow downwards, hence the subtraction: a rate of 0 lies at 640, 0.5 at 375 and 1
    // at 110.
    auto yWin = [&](double rate) { return float(bottom1 - rate * (bottom1 - top1)); };
    p.Fill(left, top1, right - left, bottom1 - top1, kNightTop, 150);
    // Goal bands: chapter 1 at 90 % or more, the last chapter between 20 and 50 %. The fill goes
    // behind the bars, the dashed edges and the label over them.
    struct Band {
        int a, b;
        double lo, hi;
    };
    std::vector<Band> bands;
    auto addBand = [&](int chapter, double lo, double hi) {
        // Clips the chapter to the levels on display. For levels 5-200 chapter 1 spans 5-10; a
        // chapter wholly outside gives a > b and no band.
        const int a = std::max(first, (chapter - 1) * kChapterSize + 1),
                  b = std::min(last, chapter * kChapterSize);
        if (a <= b) bands.push_back({a, b, lo, hi});
    };
    addBand(1, kFirstChapterMin, 1.0);
    // Draws the second band only if the table reaches level 200, the end of chapter 20.
    if (last == 200) addBand(20, kLastChapterMin, kLastChapterMax);
    for (const Band& band : bands)
        p.Fill(int(xOf(band.a)), int(yWin(band.hi)), int(xOf(band.b + 1) - xOf(band.a)),
               int(yWin(band.lo) - yWin(band.hi)), kMint, 60);
    auto dashed = [&](float x0, float x1, float y) {
        // Dashes of 8 pixels start every 14, and the last one is cut off at the end of the band.
        for (float x = x0; x < x1; x += 14) p.Line(x, y, std::min(x1, x + 8), y, 3, kMint);
    };
    for (int pct = 0; pct <= 100; pct += 20) {
        // The steps are 0, 20, 40 and so on, so only 0 and 100 are divisible by 50 and get the
        // stronger line.
        p.Line(float(left), yWin(pct / 100.0), float(right), yWin(pct / 100.0), 1, kCream,
               pct % 50 == 0 ? 90 : 40);
        p.Text(std::to_string(pct) + " %", 18, left - 12, int(yWin(pct / 100.0)), kCream, 2);
    }
    p.Text("win rate", 22, 32, (top1 + bottom1) / 2, kCream, 1, -90);
    for (const LevelStats& l : levels) {
        // Leaves a pixel free on each side of the bar but keeps it at least one pixel wide when
        // the columns get narrow.
        const float x = xOf(l.level) + 1, w = std::max(1.0f, colW - 2);
        const float y = yWin(l.winRate);
        p.Fill(int(x), int(y), int(std::ceil(w)), int(bottom1 - y), l.collect ? kPink : kSky, 235);
        // A bar for a rate of 0 has no height, so a red foot marks the level; otherwise it would
        // look like one that was not played.
        if (l.wins == 0) p.Fill(int(x), bottom1 - 6, int(std::ceil(w)), 6, kRed);
    }
    for (const ChapterStats& c : chapters) {
        const int a = std::max(first, (c.chapter - 1) * kChapterSize + 1),
                  b = std::min(last, c.chapter * kChapterSize);
        p.Line(xOf(a), yWin(c.winRate), xOf(b + 1), yWin(c.winRate), 5, kGold);
        // A chapter 1 that starts at the left edge needs no divider there.
        if (c.chapter > 1 || first > 1) p.Line(xOf(a), float(top1), xOf(a), float(bottom1), 2, kViolet, 220);
    }

    for (const Band& band : bands) {
        dashed(xOf(band.a), xOf(band.b + 1), yWin(band.lo));
        // An upper edge at 100 % would coincide with the top of the panel and is left out.
        if (band.hi < 1.0) dashed(xOf(band.a), xOf(band.b + 1), yWin(band.hi));
        const int chapter = (band.a - 1) / kChapterSize + 1;
        if (band.hi < 1.0) {
            // Beside the band, inside the plot.
            std::snprintf(buf, sizeof buf, "chapter %d goal: %.0f-%.0f %%", chapter, 100 * band.lo,
                          100 * band.hi);
            // A band that ends at the last level has no room on its right, so the label goes to
            // its left. For levels 1-200 the text for chapter 20 ends 8 pixels before the column
            // of level 191.
            const bool atRight = band.b == last && band.a > first;
            p.Text(buf, 18, atRight ? int(xOf(band.a)) - 8 : int(xOf(band.b + 1)) + 8,
                   int(yWin(band.hi)) - 14, kMint, atRight ? 2 : 0, 0, true);
        } else {
            // A band up to 100 % is labelled above the plot.
            std::snprintf(buf, sizeof buf, "chapter %d goal: %.0f %% or more", chapter, 100 * band.lo);
            p.Text(buf, 18, int(xOf(band.a)), top1 - 16, kMint, 0);
        }
    }
    p.Text("bars: share of seeds won    gold: chapter mean    mint: goal band", 18, right, top1 - 16, kCream,
           2);

    // Panel 2: steps left at the target.
    const int top2 = 720, bottom2 = 920;
    // The scale shows at least 5 steps, even when no level was won. The -1 of such levels cannot
    // raise the maximum.
    double maxLeft = 5;
    for (const LevelStats& l : levels) maxLeft = std::max(maxLeft, l.stepsLeftAtTarget);
    // Rounded up to a multiple of 5 so that the top grid line meets the panel's edge: 12.3 becomes
    // 15.
    maxLeft = std::ceil(maxLeft / 5) * 5;
    auto yLeft = [&](double v) { return float(bottom2 - v / maxLeft * (bottom2 - top2)); };
    p.Fill(left, top2, right - left, bottom2 - top2, kNightTop, 150);
    for (int v = 0; v <= int(maxLeft); v += 5) {
        p.Line(float(left), yLeft(v), float(right), yLeft(v), 1, kCream, 40);
        p.Text(std::to_string(v), 18, left - 12, int(yLeft(v)), kCream, 2);
    }
    p.Text("steps left", 22, 32, (top2 + bottom2) / 2, kCream, 1, -90);
    p.Text("mean steps left when the target was reached (won attempts)", 18, right, top2 - 16, kCream, 2);
    for (const LevelStats& l : levels) {
        // A level without wins has no bar here, which sets it apart from one won with no steps
        // left only by the count in the panel above.
        if (l.stepsLeftAtTarget < 0) continue;
        const float x = xOf(l.level) + 1, w = std::max(1.0f, colW - 2), y = yLeft(l.stepsLeftAtTarget);
        p.Fill(int(x), int(y), int(std::ceil(w)), int(bottom2 - y), l.collect ? kPink : kSky, 235);
    }
    for (const ChapterStats& c : chapters) {
        const int a = std::max(first, (c.chapter - 1) * kChapterSize + 1),
                  b = std::min(last, c.chapter * kChapterSize);
        if (c.chapter > 1 || first > 1) p.Line(xOf(a), float(top2), xOf(a), float(bottom2), 1, kViolet, 120);
        // Chapter numbers between the panels.
        p.Text(std::to_string(c.chapter), 18, int((xOf(a) + xOf(b + 1)) / 2), (bottom1 + top2) / 2 - 12,
               kCream, 1);
    }
    p.Text("chapter", 18, left - 12, (bottom1 + top2) / 2 - 12, kCream, 2);
    std::snprintf(buf, sizeof buf, "level %d", first);
    p.Text(buf, 18, left, bottom2 + 18, kCream, 0);
    std::snprintf(buf, sizeof buf, "level %d", last);
    p.Text(buf, 18, right, bottom2 + 18, kCream, 2);

    // Legend.
    int lx = left + 240;
    const int ly = H - 36;
    auto key = [&](Rgb c, const char* text, bool lineKey) {
        if (lineKey)
            p.Line(float(lx), float(ly), float(lx + 36), float(ly), 5, c);
        else
            p.Fill(lx, ly - 10, 36, 20, c, lineKey ? 255 : 235);
        p.Text(text, 22, lx + 46, ly, kCream);
        // Moves on by an estimate of 11 pixels per character and not by the measured text: "score
        // level" advances by 60 + 121 = 181. A much wider label could run into the next key.
        lx += 60 + 11 * int(std::strlen(text));
    };
    key(kSky, "score level", false);
    key(kPink, "collect level", false);
    key(kGold, "chapter mean", true);
    key(kMint, "goal band", false);
    key(kRed, "never won", false);
    return p.Save(file);
}

// --- command line --------------------------------------------------------------------------------

bool ParseRange(const std::string& text, int& a, int& b) {
    if (std::sscanf(text.c_str(), "%d-%d", &a, &b) == 2) return a >= 1 && b >= a;
    if (std::sscanf(text.c_str(), "%d", &a) == 1) {
        b = a;
        return a >= 1;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{
        "balancer: plays every level with many seeds through the autoplayer and reports the difficulty"};
    std::string levels = "1-200", csv, png, runsFile;
    // hardware_concurrency may return 0 when the number is unknown, and at least one worker is
    // needed.
    int seeds = 20, jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    uint32_t firstSeed = 1;
    bool full = false, quietProgress = false;
    double hangSeconds = 300;
    LevelRunnerOptions options;
    cli.add_option("--levels", levels, "Levels to play, A-B or one number (default 1-200)");
    cli.add_option("--seeds", seeds, "Seeds per level (default 20)")->check(CLI::PositiveNumber);
    cli.add_option("--first-seed", firstSeed, "Seeds are first-seed, first-seed + 1, ... (default 1)");
    cli.add_option("--jobs", jobs, "Worker processes (default: the number of cores)")
        ->check(CLI::PositiveNumber);
    cli.add_option("--csv", csv, "Write the table per level here");
    cli.add_option("--png", png, "Write the plot here");
    cli.add_option("--runs", runsFile, "Write one line per (level, seed) here");
    cli.add_option("--frame-cap", options.frameCap, "Frames after which a level counts as a timeout");
    cli.add_option("--stall-frames", options.stallFrames,
                   "Frames without a move after which a level counts as stuck (0: never)");
    cli.add_option("--hang-seconds", hangSeconds, "Wall seconds after which a silent worker is stopped");
    cli.add_flag("--full", full, "Play each win to its end screen (the remaining-step conversion too)");
    cli.add_option("--resources", options.resourcesDir, "Resources folder (default: the build's)");
    cli.add_flag("--no-progress", quietProgress, "Do not print progress");
    cli.add_option("--keep-replays", options.keepReplaysDir,
                   "Keep each run that timed out or stalled here as a replay (fizzlebrook --replay)");
    cli.add_flag("--keep-defeats", options.keepDefeats, "With --keep-replays: keep the lost runs too");
    std::string fromCsv;
    cli.add_option("--from-csv", fromCsv,
                   "Play nothing: read this table (from --csv) and report, plot it again");
    // Returns from main by itself on a bad option or --help, so nothing below runs in that case.
    CLI11_PARSE(cli, argc, argv);

    int firstLevel = 0, lastLevel = 0;
    if (!ParseRange(levels, firstLevel, lastLevel) || lastLevel > 200) {
        std::fprintf(stderr, "balancer: --levels expects A-B within 1-200\n");
        return 2;
    }
    // Ending a game at its target saves the time of the remaining-step conversion; --full asks for
    // it.
    options.stopAtTarget = !full;
    std::vector<Task> tasks;
    // Level-major order: the costly late levels are spread over the run rather than bunched.
    for (int level = firstLevel; level <= lastLevel; ++level)
        for (int k = 0; k < seeds; ++k) {
            // Seeds continue from the first one, so --first-seed 21 with 20 seeds covers 21-40 and
            // adds new games to an earlier run over 1-20.
            const uint32_t seed = firstSeed + static_cast<uint32_t>(k);
            tasks.push_back({level, seed, GameSeed(level, seed)});
        }

    std::vector<Outcome> outcomes;
    std::vector<LevelStats> stats;
    double wall = 0;
    if (fromCsv.empty()) {
        std::printf("balancer: levels %d-%d, %d seeds each (%zu runs) on %d job%s%s\n", firstLevel, lastLevel,
                    seeds, tasks.size(), jobs, jobs == 1 ? "" : "s", full ? ", full endings" : "");
        std::fflush(stdout);
        const auto t0 = std::chrono::steady_clock::now();
        outcomes = RunAll(tasks, jobs, options, hangSeconds, !quietProgress);
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        stats = Summarise(tasks, outcomes);
    } else {
        if (!ReadCsv(fromCsv, stats)) {
            std::fprintf(stderr, "balancer: cannot read a table from %s\n", fromCsv.c_str());
            return 1;
        }
        // The range and the seed count come from the table now and replace those of the command
        // line. They decide below whether the goal for the last chapter applies, and they appear
        // in the title of the plot.
        firstLevel = stats.front().level;
        lastLevel = stats.back().level;
        seeds = stats.front().runs;
        std::printf("balancer: the table of %s (levels %d-%d, %d seeds each)\n", fromCsv.c_str(), firstLevel,
                    lastLevel, seeds);
    }
    const std::vector<ChapterStats> chapters = Chapters(stats);
    long long frames = 0;
    double gameSeconds = 0;
    // Adds nothing when a table was read, since `outcomes` is empty then.
    for (const Outcome& o : outcomes) {
        frames += o.result.frames;
        gameSeconds += o.result.gameSeconds;
    }

    std::printf(
        "\nchapter  levels  collect  win rate  hardest level    steps left at target  timeouts  stalls  "
        "crashes\n");
    for (const ChapterStats& c : chapters) {
        char left[16] = "   -";
        if (c.stepsLeftLevels > 0) std::snprintf(left, sizeof left, "%5.1f", c.stepsLeft);
        std::printf("%7d  %6d  %7d  %6.1f %%  %5d (%5.1f %%)  %20s  %8d  %6d  %7d\n", c.chapter, c.levels,
                    c.collectLevels, 100 * c.winRate, c.minLevel, 100 * c.minWinRate, left, c.timeouts,
                    c.stalls, c.crashes);
    }
    std::printf("\ngoals:\n");
    const bool goals = CheckGoals(stats, chapters, firstLevel == 1 && lastLevel == 200);

    // Timing only makes sense for games played in this run, not for a table.
    if (!outcomes.empty()) {
        rusage usage{};
        ::getrusage(RUSAGE_CHILDREN, &usage);
        // RUSAGE_CHILDREN covers only children that were waited for. RunAll has waited for all its
        // workers in StopWorker by now, so their whole CPU time is included.
        const double cpu = double(usage.ru_utime.tv_sec) + 1e-6 * double(usage.ru_utime.tv_usec) +
                           double(usage.ru_stime.tv_sec) + 1e-6 * double(usage.ru_stime.tv_usec);
        std::printf("\nwall time %.1f s for %zu runs on %d job%s; the workers used %.1f s of CPU\n", wall,
                    tasks.size(), jobs, jobs == 1 ? "" : "s", cpu);
        std::printf("%lld frames (%.0f s of game time): %.1f ms of CPU a run, %.1f us a frame\n", frames,
                    gameSeconds, 1000 * cpu / double(std::max<size_t>(1, tasks.size())),
                    frames > 0 ? 1e6 * cpu / double(frames) : 0.0);
    }

    // A file that cannot be written sets the code to 1 but does not stop the others from being
    // tried, so one bad path does not cost the results of a long run.
    int code = 0;
    if (!csv.empty() && !WriteCsv(csv, stats)) {
        std::fprintf(stderr, "balancer: cannot write %s\n", csv.c_str());
        code = 1;
    }
    if (!runsFile.empty() && !WriteRuns(runsFile, tasks, outcomes)) {
        std::fprintf(stderr, "balancer: cannot write %s\n", runsFile.c_str());
        code = 1;
    }
    if (!png.empty()) {
        const std::string font =
            (options.resourcesDir.empty() ? std::string(FIZZ_RESOURCES_DIR) : options.resourcesDir) +
            "/Fonts/Game.ttf";
        if (!WritePng(png, stats, chapters, seeds, font)) {
            std::fprintf(stderr, "balancer: cannot write %s\n", png.c_str());
            code = 1;
        }
    }
    (void)goals;  // the goals are a report, not a failure of the tool
    return code;
}
