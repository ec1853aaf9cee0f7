// The self-update download and the replacement of the program file.
#include "services/download_task.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <vector>

#include <openssl/evp.h>

#include "services/service_task.h"

namespace Vantir::OP {

namespace {

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A signal that arrives before any byte is written is no failure; the same remainder is tried
    // again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// Flushes the folder's entries, so that renames made in it outlast a power loss. Best effort: a
// failure here is not reported.
void SyncDirectory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// True only for a non-empty string under the key. An empty one is still stored in out, but counts
// as absent.
bool ManifestText(const nlohmann::json& manifest, const char* key, std::string* out) {
  if (!manifest.is_object()) return false;
  auto it = manifest.find(key);
  if (it == manifest.end() || !it->is_string()) return false;
  *out = it->get<std::string>();
  return !out->empty();
}

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

bool ParseVersion(const std::string& text, std::vector<uint64_t>* parts) {
  parts->clear();
  uint64_t value = 0;
  size_t digits = 0;
  // The index runs one past the text, so the end closes the last part just as a dot does. "1.10.2"
  // gives 1, 10, 2, while "", "1." and "1..2" fail on a part without digits.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '.') {
      if (digits == 0) return false;
      parts->push_back(value);
      value = 0;
      digits = 0;
    } else if (text[i] >= '0' && text[i] <= '9' && digits < 18) {
      // With at most 18 digits a part stays below 10^18, so this cannot overflow 64 bits; a
      // nineteenth digit makes the text unreadable.
      value = value * 10 + uint64_t(text[i] - '0');
      ++digits;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

UpdateTarget DefaultUpdateTarget() {
  UpdateTarget target;
  char buffer[4096];
  // readlink writes no terminating zero, so the path is taken by its returned length. On failure
  // both names stay empty, which ReplaceProgram refuses.
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (n > 0) target.program.assign(buffer, size_t(n));
  // Keeping the old copy in the program's own folder lets a plain rename move it:
  // "/opt/app/viewer" becomes "/opt/app/Oldviewer".
  if (!target.program.empty()) target.old = DirectoryOf(target.program) + "Old" + BaseName(target.program);
  return target;
}

bool IsExecutableForThisSystem(const std::string& bytes) {
  if (bytes.size() < sizeof(Elf64_Ehdr)) return false;
  Elf64_Ehdr header;
  std::memcpy(&header, bytes.data(), sizeof(header));
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return false;
  if (header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32)) return false;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  if (header.e_ident[EI_DATA] != ELFDATA2LSB) return false;
#else
  if (header.e_ident[EI_DATA] != ELFDATA2MSB) return false;
#endif
#if defined(__x86_64__)
  constexpr uint16_t kMachine = EM_X86_64;
#elif defined(__aarch64__)
  constexpr uint16_t kMachine = EM_AARCH64;
#else
  // On any other processor only a header naming no machine matches, so ordinary executables are
  // refused there.
  constexpr uint16_t kMachine = EM_NONE;
#endif
  // Position-independent executables are marked ET_DYN, so both types are accepted.
  return header.e_machine == kMachine && (header.e_type == ET_EXEC || header.e_type == ET_DYN);
}

std::string Sha256Hex(const std::string& bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // The empty text returned on failure never equals a manifest checksum, which is non-empty when
  // compared, so Finish reports a mismatch.
  if (EVP_Digest(bytes.data(), bytes.size(), md, &length, EVP_sha256(), nullptr) != 1) return std::string();
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out += kHex[md[i] >> 4];
    out += kHex[md[i] & 15];
  }
  return out;
}

bool ReplaceProgram(const std::string& bytes, const UpdateTarget& target) {
  if (target.program.empty() || target.old.empty()) return false;
  // The temporary file lies beside the program because rename works only within one file system.
  // mkstemp replaces the six X in the buffer, hence the writable copy and the name read back from
  // it.
  std::string temp = target.program + ".XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return false;
  temp.assign(name.data());
  // The contents must reach the disk before the rename gives them the program's name, or a crash
  // could leave a truncated program there. mkstemp creates the file for its owner only and not
  // executable, so the mode is set explicitly.
  const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0 && ::fchmod(fd, 0755) == 0;
  // The descriptor is closed even after a failed write, and an error reported only at closing also
  // counts as a failure.
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    ::unlink(temp.c_str());
    return false;
  }
  // The running process keeps its open file under the new name. Until the next rename succeeds,
  // nothing exists at the program's path, which is why a failure there moves the old file back.
  if (::rename(target.program.c_str(), target.old.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  if (::rename(temp.c_str(), target.program.c_str()) != 0) {
    ::rename(target.old.c_str(), target.program.c_str());
    ::unlink(temp.c_str());
    return false;
  }
  SyncDirectory(DirectoryOf(target.program));
  return true;
}

bool CompareVersions(const std::string& a, const std::string& b, int* order) {
  std::vector<uint64_t> pa, pb;
  if (!ParseVersion(a, &pa) || !ParseVersion(b, &pb)) return false;
  // Padding with zeros makes "1.2" equal "1.2.0". The parts then compare as numbers from the left,
  // so "1.10" is newer than "1.9".
  const size_t n = std::max(pa.size(), pb.size());
  pa.resize(n, 0);
  pb.resize(n, 0);
  *order = pa < pb ? -1 : pa > pb ? 1 : 0;
  return true;
}

bool IsNewerVersion(const std::string& offered, const std::string& running) {
  int order = 0;
  // A version that cannot be parsed, on either side, is never newer.
  return CompareVersions(offered, running, &order) && order > 0;
}

DownLoadTask::DownLoadTask(UpdateUi ui, nlohmann::json manifest, UpdateTarget target)
    : ui_(std::move(ui)), manifest_(std::move(manifest)), target_(std::move(target)) {}

DownLoadTask::~DownLoadTask() = default;

void DownLoadTask::Run() {
  std::string host, path;
  // Leaving here keeps requested_ false, which Finish reports as NoManifest without asking the
  // client.
  if (!ManifestText(manifest_, "host", &host) || !ManifestText(manifest_, "path", &path)) return;
  requested_ = true;
  client_.method = HttpGet;
  client_.host = host;
  client_.port = 80;
  // A host given as "name:port" names its port (the Host header keeps the whole text).
  const size_t colon = host.rfind(':');
  // The length test counts the colon and at most five digits. "name:8080" gives port 8080, while
  // "name:70000" passes here but fails the range test, so the host stays whole and the port 80.
  if (colon != std::string::npos && colon + 1 < host.size() &&
      host.find_first_not_of("0123456789", colon + 1) == std::string::npos && host.size() - colon <= 6) {
    const long port = std::strtol(host.c_str() + colon + 1, nullptr, 10);
    if (port > 0 && port < 65536) {
      client_.host = host.substr(0, colon);
      client_.port = uint16_t(port);
    }
  }
  client_.path = path;
  client_.headers["Host"] = host;
  client_.onBody = [this](HttpCli*, unsigned char* data, int length) { AppendReplyChunk(body_, data, length); };
  client_.onFailure = [](HttpCli*) {};
  client_.Execute();
}

void DownLoadTask::Finish() {
  std::string checksum;
  // The order matters: each test relies on the ones before it. An empty body must be caught before
  // the executable check, which would refuse it and turn "up to date" into a failure. The checksum
  // is compared only when the manifest gives one, in either letter case.
  if (!requested_) {
    outcome_ = UpdateOutcome::NoManifest;
  } else if (!client_.IsComplete()) {
    outcome_ = UpdateOutcome::TransferFailed;
  } else if (client_.Status() != 200) {
    outcome_ = UpdateOutcome::BadStatus;
  } else if (body_.empty()) {
    outcome_ = UpdateOutcome::UpToDate;
  } else if (!IsExecutableForThisSystem(body_)) {
    outcome_ = UpdateOutcome::NotExecutable;
  } else if (ManifestText(manifest_, "sha256", &checksum) && Sha256Hex(body_) != LowerAscii(checksum)) {
    outcome_ = UpdateOutcome::ChecksumMismatch;
  } else {
    outcome_ = ReplaceProgram(body_, target_) ? UpdateOutcome::Replaced : UpdateOutcome::ReplaceFailed;
  }

  if (outcome_ == UpdateOutcome::Replaced) {
    if (ui_.confirm) {
      // The callback holds its own copy of the restart function and not the task, so it still
      // works if the operator accepts after the task is gone.
      auto restart = ui_.requestRestart;
      ui_.confirm(kDownloadDoneTitle, kRestartMessage, [restart] {
        if (restart) restart();
      });
    }
    return;
  }
  if (ui_.toast) ui_.toast(outcome_ == UpdateOutcome::UpToDate ? kUpToDateText : kUpdateFailedText);
}

}  // namespace Vantir::OP
