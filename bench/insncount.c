/* Instruction counter, a TCG plugin for qemu's user-mode emulator.
 *
 * Counts executed guest instructions per translation block (its instruction count times its
 * executions). What is counted:
 *   windows   the program marks windows by a system call the kernel does not know (number
 *             kMarkCall, first argument kMarkBegin or kMarkEnd, second the window 0..kWindows-1);
 *             only instructions inside a window are counted, each window on its own.
 *   all=on    everything from the start, as window 0 (for programs that cannot mark).
 *   stop=PATH with all=on: counting ends once the file PATH exists (looked for every
 *             kStopCheckBlocks blocks run), for a program another process watches, such as
 *             a start up to its first window.
 * Output (file out=PATH, else the emulator's log), one line each:
 *   window <id> <instructions>                         at each end mark, and at exit for all=on
 *                                                      (or when the stop file showed)
 *   block <address> <instructions> <execs per window>  at exit, blocks run inside a window
 */
#include <inttypes.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <qemu-plugin.h>

QEMU_PLUGIN_EXPORT int qemu_plugin_version = QEMU_PLUGIN_VERSION;

enum { kMarkCall = 0x51c0, kMarkBegin = 1, kMarkEnd = 2, kWindows = 8 };
enum { kStopCheckBlocks = 1 << 16 };

struct block {
  uint64_t address;
  uint64_t instructions;
  uint64_t execs[kWindows];
  struct block* next;
};

static struct block* blocks;  /* every translated block, newest first */
static int window = -1;       /* the open window, -1 none */
static uint64_t counted[kWindows];
static FILE* out;
static int count_all;
static pid_t counted_process; /* a forked child that ends without exec reports nothing */
static const char* stop_file;  /* all=on ends once this file exists */
static uint64_t blocks_run;    /* blocks run while counting all, for the stop file's checks */

static void print_window(int w);
static void print_blocks(void);

/* Ends the count of all=on once the stop file exists; the blocks keep what they counted. */
static void check_stop_file(void) {
  struct stat found;
  if (__atomic_add_fetch(&blocks_run, 1, __ATOMIC_RELAXED) % kStopCheckBlocks != 0)
    return;
  if (stat(stop_file, &found) != 0)
    return;
  if (__atomic_exchange_n(&window, -1, __ATOMIC_RELAXED) == 0) {
    count_all = 0;
    print_window(0);
    /* The program may be ended hard while it closes, before its exit could report. */
    print_blocks();
  }
}

static void on_block(unsigned int vcpu, void* data) {
  struct block* b = data;
  int w = __atomic_load_n(&window, __ATOMIC_RELAXED);
  (void)vcpu;
  if (w < 0)
    return;
  __atomic_fetch_add(&b->execs[w], 1, __ATOMIC_RELAXED);
  __atomic_fetch_add(&counted[w], b->instructions, __ATOMIC_RELAXED);
  if (stop_file)
    check_stop_file();
}

static void on_translate(qemu_plugin_id_t id, struct qemu_plugin_tb* tb) {
  struct block* b = calloc(1, sizeof *b);
  (void)id;
  if (!b)
    return;
  b->address = qemu_plugin_tb_vaddr(tb);
  b->instructions = qemu_plugin_tb_n_insns(tb);
  do
    b->next = __atomic_load_n(&blocks, __ATOMIC_RELAXED);
  while (!__atomic_compare_exchange_n(&blocks, &b->next, b, 0, __ATOMIC_RELEASE, __ATOMIC_RELAXED));
  qemu_plugin_register_vcpu_tb_exec_cb(tb, on_block, QEMU_PLUGIN_CB_NO_REGS, b);
}

static void print_window(int w) {
  if (getpid() != counted_process)
    return;
  fprintf(out, "window %d %" PRIu64 "\n", w, counted[w]);
  fflush(out);
}

static void on_syscall(qemu_plugin_id_t id, unsigned int vcpu, int64_t num, uint64_t a1, uint64_t a2,
                       uint64_t a3, uint64_t a4, uint64_t a5, uint64_t a6, uint64_t a7, uint64_t a8) {
  (void)id, (void)vcpu, (void)a3, (void)a4, (void)a5, (void)a6, (void)a7, (void)a8;
  if (num != kMarkCall || a2 >= kWindows)
    return;
  if (a1 == kMarkBegin) {
    counted[a2] = 0;
    __atomic_store_n(&window, (int)a2, __ATOMIC_RELAXED);
  } else if (a1 == kMarkEnd) {
    __atomic_store_n(&window, -1, __ATOMIC_RELAXED);
    print_window((int)a2);
  }
}

/* The blocks run inside a window, once: at the stop file, else at exit. */
static void print_blocks(void) {
  static int printed;
  if (printed || getpid() != counted_process)
    return;
  printed = 1;
  for (struct block* b = blocks; b; b = b->next) {
    int any = 0;
    for (int w = 0; w < kWindows; ++w)
      any |= b->execs[w] != 0;
    if (!any)
      continue;
    fprintf(out, "block %" PRIx64 " %" PRIu64, b->address, b->instructions);
    for (int w = 0; w < kWindows; ++w)
      fprintf(out, " %" PRIu64, b->execs[w]);
    fputc('\n', out);
  }
  fflush(out);
}

static void on_end(qemu_plugin_id_t id, void* data) {
  (void)id, (void)data;
  window = -1;
  if (getpid() != counted_process)
    return;
  if (count_all)
    print_window(0);
  print_blocks();
  if (out != stderr)
    fclose(out);
}

QEMU_PLUGIN_EXPORT int qemu_plugin_install(qemu_plugin_id_t id, const qemu_info_t* info, int argc,
                                           char** argv) {
  (void)info;
  out = stderr;
  counted_process = getpid();
  for (int i = 0; i < argc; ++i) {
    if (strncmp(argv[i], "out=", 4) == 0) {
      out = fopen(argv[i] + 4, "w");
      if (!out)
        return -1;
    } else if (strncmp(argv[i], "stop=", 5) == 0) {
      stop_file = argv[i] + 5;
    } else if (strcmp(argv[i], "all=on") == 0) {
      count_all = 1;
      window = 0;
    } else {
      fprintf(stderr, "insncount: unknown option %s\n", argv[i]);
      return -1;
    }
  }
  if (stop_file && !count_all) {
    fprintf(stderr, "insncount: stop= needs all=on\n");
    return -1;
  }
  qemu_plugin_register_vcpu_tb_trans_cb(id, on_translate);
  qemu_plugin_register_vcpu_syscall_cb(id, on_syscall);
  qemu_plugin_register_atexit_cb(id, on_end, NULL);
  return 0;
}
