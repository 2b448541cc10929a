// A file system whose look-up of a name waits, as a server share out of reach
// makes an open wait for the network's time-out: only the thread that looks
// the name up waits, in the kernel, as on Windows. Run natively by
// scripts/wine-env.sh; the tests drive it through its own names:
//   share\NAME   (any name) its look-up waits until "release.NAME" is looked
//                up, or the look-up is interrupted, or a minute has passed
//                (then it fails); from then on a small set file. In a folder
//                of its own: some kernels look up one name of a folder at a time
//   release.NAME lets every look-up of share\NAME go on, now and later; it is
//                never found
//   held\NAME\FILE  FILE of the served folder, found at once; each read of it
//                waits as a look-up of share\NAME does, until "release.NAME"
//   ready.nam    the same set file, at once
//   state        "waiting=W opened=O closed=C reading=R": look-ups in share
//                waiting now, opens and closes of files in share and held so
//                far, reads of held files waiting now
// Usage: blocking_fs MOUNTPOINT [SERVED_FOLDER]   (stops on SIGTERM or when
// unmounted)
#define FUSE_USE_VERSION 34
#include <errno.h>
#include <fuse_lowlevel.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

enum { kMaxNames = 256, kMaxNameBytes = 255, kMaxHeldFiles = 256 };
enum { kRoot = 1, kShare, kReady, kState, kHeld, kFirstShared };
// share\NAME, then held\NAME (the same names), then the held files.
enum { kFirstHeldFolder = kFirstShared + kMaxNames, kFirstHeldFile = kFirstHeldFolder + kMaxNames };

static const char kSetFile[] = "served\r\nserved.bmp\r\n";
static const int kLongestWaitSeconds = 60;

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t released_now = PTHREAD_COND_INITIALIZER;
static int waiting, opened, closed, reading;
static const char* served_folder;
// The names looked up in share, each with its released flag; their inodes
// follow kFirstShared in this order.
static char names[kMaxNames][kMaxNameBytes + 1];
static int released[kMaxNames];
static int name_count;
// The files looked up in held\NAME: the name's index and the served file.
static int held_name[kMaxHeldFiles];
static char held_file[kMaxHeldFiles][kMaxNameBytes + 1];
static int held_count;

// The index of the name, added when new; -1 when the table is full. Called
// with the lock held.
static int NameIndex(const char* name) {
  for (int n = 0; n < name_count; ++n) {
    if (strcmp(names[n], name) == 0) return n;
  }
  if (name_count == kMaxNames || strlen(name) > kMaxNameBytes) return -1;
  strcpy(names[name_count], name);
  released[name_count] = 0;
  return name_count++;
}

// The index of the held file, added when new; -1 when the table is full.
// Called with the lock held.
static int HeldIndex(int name, const char* file) {
  for (int n = 0; n < held_count; ++n) {
    if (held_name[n] == name && strcmp(held_file[n], file) == 0) return n;
  }
  if (held_count == kMaxHeldFiles || strlen(file) > kMaxNameBytes) return -1;
  held_name[held_count] = name;
  strcpy(held_file[held_count], file);
  return held_count++;
}

// The served file's descriptor, -1 when there is none.
static int OpenServed(const char* file) {
  if (!served_folder || strchr(file, '/') || strcmp(file, "..") == 0) return -1;
  char path[4096];
  snprintf(path, sizeof path, "%s/%s", served_folder, file);
  return open(path, O_RDONLY);
}

static int StateText(char* text, size_t size) {
  pthread_mutex_lock(&lock);
  int length = snprintf(text, size, "waiting=%d opened=%d closed=%d reading=%d\n", waiting,
                        opened, closed, reading);
  pthread_mutex_unlock(&lock);
  return length;
}

static void AttributesOf(fuse_ino_t ino, struct stat* st) {
  memset(st, 0, sizeof *st);
  st->st_ino = ino;
  st->st_nlink = 1;
  if (ino == kRoot || ino == kShare || ino == kHeld ||
      (ino >= kFirstHeldFolder && ino < kFirstHeldFile)) {
    st->st_mode = S_IFDIR | 0755;
    st->st_nlink = 2;
  } else if (ino >= kFirstHeldFile) {
    pthread_mutex_lock(&lock);
    int served = OpenServed(held_file[ino - kFirstHeldFile]);
    pthread_mutex_unlock(&lock);
    st->st_mode = S_IFREG | 0444;
    struct stat file;
    if (served >= 0 && fstat(served, &file) == 0) st->st_size = file.st_size;
    if (served >= 0) close(served);
  } else if (ino == kState) {
    char text[128];
    st->st_mode = S_IFREG | 0444;
    st->st_size = StateText(text, sizeof text);
  } else {
    st->st_mode = S_IFREG | 0444;
    st->st_size = sizeof kSetFile - 1;
  }
}

static void ReplyEntry(fuse_req_t req, fuse_ino_t ino) {
  struct fuse_entry_param entry;
  memset(&entry, 0, sizeof entry);
  entry.ino = ino;
  AttributesOf(ino, &entry.attr);
  // Nothing cached: every open looks the name up again.
  entry.attr_timeout = 0;
  entry.entry_timeout = 0;
  fuse_reply_entry(req, &entry);
}

// Waits in slices, so that an interrupted look-up (its process ends) and the
// longest wait are noticed.
static int WaitForRelease(fuse_req_t req, int index, int* counter) {
  struct timespec give_up;
  clock_gettime(CLOCK_REALTIME, &give_up);
  give_up.tv_sec += kLongestWaitSeconds;
  pthread_mutex_lock(&lock);
  ++*counter;
  int outcome = 0;
  while (!released[index] && outcome == 0) {
    struct timespec slice;
    clock_gettime(CLOCK_REALTIME, &slice);
    slice.tv_nsec += 100 * 1000 * 1000;
    if (slice.tv_nsec >= 1000 * 1000 * 1000) {
      slice.tv_sec += 1;
      slice.tv_nsec -= 1000 * 1000 * 1000;
    }
    pthread_cond_timedwait(&released_now, &lock, &slice);
    if (fuse_req_interrupted(req)) outcome = EINTR;
    if (slice.tv_sec > give_up.tv_sec) outcome = ETIMEDOUT;
  }
  --*counter;
  pthread_mutex_unlock(&lock);
  return outcome;
}

static void LookupShared(fuse_req_t req, const char* name) {
  pthread_mutex_lock(&lock);
  int index = NameIndex(name);
  pthread_mutex_unlock(&lock);
  int outcome = index < 0 ? ENAMETOOLONG : WaitForRelease(req, index, &waiting);
  if (outcome) {
    fuse_reply_err(req, outcome);
  } else {
    ReplyEntry(req, kFirstShared + (fuse_ino_t)index);
  }
}

static void Release(const char* name) {
  pthread_mutex_lock(&lock);
  int index = NameIndex(name);
  if (index >= 0) released[index] = 1;
  pthread_cond_broadcast(&released_now);
  pthread_mutex_unlock(&lock);
}

static void LookupHeld(fuse_req_t req, fuse_ino_t parent, const char* name) {
  pthread_mutex_lock(&lock);
  int index = parent == kHeld ? NameIndex(name) : HeldIndex((int)(parent - kFirstHeldFolder), name);
  pthread_mutex_unlock(&lock);
  if (index < 0) {
    fuse_reply_err(req, ENAMETOOLONG);
  } else if (parent == kHeld) {
    ReplyEntry(req, kFirstHeldFolder + (fuse_ino_t)index);
  } else {
    int served = OpenServed(name);
    if (served < 0) {
      fuse_reply_err(req, ENOENT);
      return;
    }
    close(served);
    ReplyEntry(req, kFirstHeldFile + (fuse_ino_t)index);
  }
}

static void Lookup(fuse_req_t req, fuse_ino_t parent, const char* name) {
  if (parent == kShare) {
    LookupShared(req, name);
  } else if (parent == kHeld || (parent >= kFirstHeldFolder && parent < kFirstHeldFile)) {
    LookupHeld(req, parent, name);
  } else if (parent != kRoot) {
    fuse_reply_err(req, ENOENT);
  } else if (strcmp(name, "share") == 0) {
    ReplyEntry(req, kShare);
  } else if (strcmp(name, "ready.nam") == 0) {
    ReplyEntry(req, kReady);
  } else if (strcmp(name, "state") == 0) {
    ReplyEntry(req, kState);
  } else if (strcmp(name, "held") == 0) {
    ReplyEntry(req, kHeld);
  } else {
    if (strncmp(name, "release.", 8) == 0) Release(name + 8);
    fuse_reply_err(req, ENOENT);
  }
}

static void GetAttributes(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi) {
  (void)fi;
  struct stat st;
  AttributesOf(ino, &st);
  fuse_reply_attr(req, &st, 0);
}

static void Open(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi) {
  if ((fi->flags & O_ACCMODE) != O_RDONLY) {
    fuse_reply_err(req, EACCES);
    return;
  }
  if (ino >= kFirstShared) {
    pthread_mutex_lock(&lock);
    ++opened;
    pthread_mutex_unlock(&lock);
  }
  // The state changes between reads: never cached.
  fi->direct_io = 1;
  fuse_reply_open(req, fi);
}

static void Close(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* fi) {
  (void)fi;
  if (ino >= kFirstShared) {
    pthread_mutex_lock(&lock);
    ++closed;
    pthread_mutex_unlock(&lock);
  }
  fuse_reply_err(req, 0);
}

// Waits as the name's look-up in share would, then reads the served file.
static void ReadHeld(fuse_req_t req, fuse_ino_t ino, size_t size, off_t off) {
  pthread_mutex_lock(&lock);
  const int name = held_name[ino - kFirstHeldFile];
  char file[kMaxNameBytes + 1];
  strcpy(file, held_file[ino - kFirstHeldFile]);
  pthread_mutex_unlock(&lock);
  int outcome = WaitForRelease(req, name, &reading);
  int served = outcome ? -1 : OpenServed(file);
  char* buffer = served < 0 ? NULL : malloc(size);
  ssize_t got = buffer ? pread(served, buffer, size, off) : -1;
  if (got < 0) {
    fuse_reply_err(req, outcome ? outcome : EIO);
  } else {
    fuse_reply_buf(req, buffer, (size_t)got);
  }
  free(buffer);
  if (served >= 0) close(served);
}

static void Read(fuse_req_t req, fuse_ino_t ino, size_t size, off_t off,
                 struct fuse_file_info* fi) {
  (void)fi;
  if (ino >= kFirstHeldFile) {
    ReadHeld(req, ino, size, off);
    return;
  }
  char text[128];
  const char* bytes = kSetFile;
  size_t length = sizeof kSetFile - 1;
  if (ino == kState) {
    length = (size_t)StateText(text, sizeof text);
    bytes = text;
  }
  if ((size_t)off >= length) {
    fuse_reply_buf(req, NULL, 0);
  } else {
    fuse_reply_buf(req, bytes + off, length - (size_t)off < size ? length - (size_t)off : size);
  }
}

static void ReadDirectory(fuse_req_t req, fuse_ino_t ino, size_t size, off_t off,
                          struct fuse_file_info* fi) {
  (void)fi;
  static const char* const listed[] = {".", "..", "share", "ready.nam", "state"};
  static const fuse_ino_t inodes[] = {kRoot, kRoot, kShare, kReady, kState};
  const off_t count = ino == kRoot ? 5 : 2;
  char buffer[512];
  size_t used = 0;
  for (off_t n = off; n < count; ++n) {
    struct stat st;
    AttributesOf(inodes[n], &st);
    size_t entry =
        fuse_add_direntry(req, buffer + used, sizeof buffer - used, listed[n], &st, n + 1);
    if (used + entry > size || used + entry > sizeof buffer) break;
    used += entry;
  }
  fuse_reply_buf(req, buffer, used);
}

static const struct fuse_lowlevel_ops kOperations = {
    .lookup = Lookup,
    .getattr = GetAttributes,
    .open = Open,
    .read = Read,
    .release = Close,
    .readdir = ReadDirectory,
};

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    fprintf(stderr, "usage: blocking_fs MOUNTPOINT [SERVED_FOLDER]\n");
    return 2;
  }
  if (argc == 3) served_folder = argv[2];
  char* fuse_argv[] = {argv[0], NULL};
  struct fuse_args args = FUSE_ARGS_INIT(1, fuse_argv);
  struct fuse_session* session = fuse_session_new(&args, &kOperations, sizeof kOperations, NULL);
  if (!session) return 1;
  int status = 1;
  if (fuse_set_signal_handlers(session) == 0) {
    if (fuse_session_mount(session, argv[1]) == 0) {
      // Look-ups of other names go on while one waits.
      struct fuse_loop_config config = {.clone_fd = 0, .max_idle_threads = 10};
      status = fuse_session_loop_mt(session, &config);
      fuse_session_unmount(session);
    }
    fuse_remove_signal_handlers(session);
  }
  fuse_session_destroy(session);
  return status ? 1 : 0;
}
