/*
 * Runs queued HTTP(S) downloads one at a time on a worker thread that shares a State with the
 * helper through a shared_ptr. AddDownload builds an item, queues it under the mutex and starts a
 * worker when none is running; WorkerLoop pops items, has Run fetch each with libcurl, which
 * streams the body into the target file through WriteBlock, and hands every finished item to the
 * receiver outside the lock. Stop sets the atomic stop flag, which ends the loop between requests
 * and, through Progress, aborts a transfer in progress, then waits for the worker's finished
 * signal.
 */
#include "interchange/download_helper.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "framework/version.h"
#include "model/private_folder.h"

namespace quillock {

CDownloadItem::~CDownloadItem() {
  // The password for the web server does not outlive the request.
  std::fill(password.begin(), password.end(), '\0');
  // Nor does a temporary file made for it, read or not (a request discarded
  // by Stop, or posted to a window that closed meanwhile).
  if (temporaryTarget && !target.empty()) {
    // The error_code overload of remove does not throw, so a target that is already gone or cannot
    // be removed never raises an exception from this destructor.
    std::error_code error;
    std::filesystem::remove(target, error);
  }
}

// Shared through a shared_ptr so that a worker detached by Stop keeps it alive after the helper is
// gone. The mutex guards queue, receiver, running, finished, counter and worker; stop and busy are
// atomic because Progress and IsBusy read them without the lock.
struct CDownloadHelper::State {
  CDownloadOptions options;
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable ended;
  std::deque<std::unique_ptr<CDownloadItem>> queue;
  Receiver receiver;
  std::thread worker;
  // running is set by AddDownload when it starts a worker and cleared by Stop; finished is set by
  // the worker as its last act, and Stop waits on it through ended.
  bool running = false;
  bool finished = false;
  std::atomic<bool> stop{false};
  std::atomic<bool> busy{false};
  uint32_t counter = 0;
};

namespace {

// curl_global_init must run once per process before any transfer; call_once makes only the first
// helper constructed call it, even with several threads.
std::once_flag g_curlInit;

// Per-request state that libcurl passes back to WriteBlock and Progress as their user pointer.
struct Transfer {
  int fd = -1;
  size_t written = 0;
  size_t limit = 0;
  bool tooLarge = false;
  const std::atomic<bool>* stop = nullptr;
};

// Returning anything other than size * count makes libcurl abort with a write error. With limit
// 1048576, 1048000 bytes written and a block of 1000, 1049000 exceeds the limit, so tooLarge is
// set and nothing of that block is written.
size_t WriteBlock(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  if (transfer->written + bytes > transfer->limit) {
    transfer->tooLarge = true;
    return 0;  // aborts the transfer
  }
  size_t done = 0;
  // write may take only part of the block, so the loop continues from where the last call stopped.
  while (done < bytes) {
    ssize_t n = ::write(transfer->fd, data + done, bytes - done);
    // A failed write aborts the transfer without setting tooLarge, so the reported error comes
    // from libcurl.
    if (n <= 0) return 0;
    done += static_cast<size_t>(n);
  }
  transfer->written += bytes;
  return bytes;
}

// libcurl calls this periodically while the transfer runs; a non-zero return aborts it, which lets
// Stop interrupt a request part of the way through. The byte counts are ignored.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->stop->load() ? 1 : 0;
}

// A new empty temporary file "download*.dat" in the process's private folder
// (removed at the next start when this run is killed); empty path on failure.
std::filesystem::path MakeTemporaryTarget() {
  // mkstemps replaces the six X characters, keeps the 4-character suffix ".dat" and creates the
  // file exclusively; the descriptor is closed because Run opens the file again by its path.
  const std::filesystem::path folder = ProcessPrivateFolder();
  if (folder.empty()) return {};
  std::string name = (folder / "downloadXXXXXX.dat").string();
  int fd = ::mkstemps(name.data(), 4);
  if (fd < 0) return {};
  ::close(fd);
  return name;
}

// Reports every outcome through item.failed and item.error. O_TRUNC makes an existing target start
// empty, and the mode 0600 applies only when the file is created here.
void Run(CDownloadItem& item, const CDownloadOptions& options, const std::atomic<bool>& stop) {
  Transfer transfer;
  transfer.limit = options.maxBytes;
  transfer.stop = &stop;
  transfer.fd = ::open(item.target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (transfer.fd < 0) {
    item.failed = true;
    item.error = "cannot create the target file";
    return;
  }
  CURL* curl = curl_easy_init();
  if (!curl) {
    ::close(transfer.fd);
    item.failed = true;
    item.error = "cannot start a transfer";
    return;
  }
  char errorText[CURL_ERROR_SIZE] = {};
  const std::string agent = "Quillock/" + std::string(ProgramVersionText());
  const bool secure = item.address.rfind("https:", 0) == 0;
  curl_easy_setopt(curl, CURLOPT_URL, item.address.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect never leaves https once there.
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  // An HTTP status of 400 or more counts as a failure instead of the error page being saved as the
  // response.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  // Keeps libcurl from using signals for its timeouts, which a transfer on a worker thread
  // requires.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, options.timeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, options.timeoutSeconds);
  // Lets libcurl refuse early when the server announces a size above the limit; WriteBlock still
  // enforces the limit for responses of unknown length.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
  curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBlock);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  if (!item.user.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, item.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, item.password.c_str());
  }
  // Blocks the worker until the transfer completes, times out or is aborted by WriteBlock or
  // Progress.
  const CURLcode result = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  if (result != CURLE_OK || transfer.tooLarge) {
    item.failed = true;
    // The size limit takes precedence over libcurl's detailed text, which in turn takes precedence
    // over the generic text for the result code.
    item.error = transfer.tooLarge ? "the response is too large"
                 : errorText[0]    ? errorText
                                   : curl_easy_strerror(result);
    // Nothing of a failed transfer is left to be read.
    if (::ftruncate(transfer.fd, 0) != 0) item.error += " (target not emptied)";
  }
  ::close(transfer.fd);
}

}  // namespace

CDownloadHelper::CDownloadHelper(CDownloadOptions options) : m_state(std::make_shared<State>()) {
  std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  m_state->options = options;
}

// Stop comes first so the worker no longer takes items; clearing the queue then destroys the
// remaining items, which removes their temporary files, and clearing the receiver leaves nobody to
// receive items from a worker that is still running.
CDownloadHelper::~CDownloadHelper() {
  Stop();
  std::lock_guard lock(m_state->mutex);
  m_state->queue.clear();
  m_state->receiver = nullptr;
}

void CDownloadHelper::SetReceiver(Receiver receiver) {
  std::lock_guard lock(m_state->mutex);
  m_state->receiver = std::move(receiver);
}

uint32_t CDownloadHelper::AddDownload(std::u16string name, std::string address, std::string user,
                                      std::string password,
                                      std::optional<std::filesystem::path> target) {
  // The item, including its temporary file, is prepared before the lock is taken, so file creation
  // does not hold up the worker.
  auto item = std::make_unique<CDownloadItem>();
  item->name = std::move(name);
  item->address = std::move(address);
  item->user = std::move(user);
  item->password = std::move(password);
  if (target) {
    item->target = *target;
  } else {
    item->target = MakeTemporaryTarget();
    item->temporaryTarget = true;
  }
  std::lock_guard lock(m_state->mutex);
  // Numbers start at 1 and grow by one with each request made by this helper.
  item->number = ++m_state->counter;
  const uint32_t number = item->number;
  m_state->queue.push_back(std::move(item));
  if (!m_state->running) {
    m_state->running = true;
    m_state->finished = false;
    m_state->stop = false;
    // A worker that ended after an earlier Stop may still be joinable, and assigning to a joinable
    // std::thread terminates the program, so it is joined first.
    if (m_state->worker.joinable()) m_state->worker.join();
    m_state->worker = std::thread(WorkerLoop, m_state);
  }
  m_state->wake.notify_all();
  return number;
}

// Without a running worker, it only joins one left over. Otherwise the worker sees the flag at the
// top of its loop or through Progress during a transfer, and the wait ends as soon as finished is
// set or after 5000 ms.
bool CDownloadHelper::Stop() {
  std::unique_lock lock(m_state->mutex);
  if (!m_state->running) {
    if (m_state->worker.joinable()) {
      lock.unlock();
      m_state->worker.join();
    }
    return true;
  }
  m_state->stop = true;
  m_state->wake.notify_all();
  const bool ended = m_state->ended.wait_for(lock, std::chrono::milliseconds(5000),
                                             [&] { return m_state->finished; });
  std::thread worker = std::move(m_state->worker);
  m_state->running = false;
  // Clearing the receiver means a worker that ends after the timeout hands its last item to
  // nobody, and that item is destroyed along with its temporary file.
  m_state->receiver = nullptr;
  lock.unlock();
  if (!worker.joinable()) return ended;
  if (ended) {
    worker.join();
  } else {
    // It keeps its own reference to the state and holds no lock while it
    // works; it ends on its own.
    worker.detach();
  }
  return ended;
}

bool CDownloadHelper::IsBusy() const {
  return m_state->busy.load();
}

// std::thread copies its arguments, so the thread owns its own shared_ptr to the state even though
// this parameter is a reference.
void CDownloadHelper::WorkerLoop(const std::shared_ptr<State>& state) {
  for (;;) {
    std::unique_ptr<CDownloadItem> item;
    {
      std::unique_lock lock(state->mutex);
      while (!state->stop && state->queue.empty()) {
        // The wait is bounded at 500 ms, so the flag and the queue are checked again even if no
        // notification arrives.
        state->wake.wait_for(lock, std::chrono::milliseconds(500));
      }
      // Stop is checked before the queue, so requests still queued are left there rather than run.
      if (state->stop) break;
      item = std::move(state->queue.front());
      state->queue.pop_front();
      state->busy = true;
    }
    // An empty target means MakeTemporaryTarget failed, so no transfer is attempted.
    if (item->target.empty()) {
      item->failed = true;
      item->error = "cannot create a temporary file";
    } else {
      Run(*item, state->options, state->stop);
    }
    Receiver receiver;
    {
      std::lock_guard lock(state->mutex);
      // The receiver is copied under the lock and called outside it, so a slow receiver does not
      // block AddDownload or SetReceiver, and the receiver may call back into the helper.
      receiver = state->receiver;
      state->busy = false;
    }
    // Without a receiver the item is destroyed here, which removes its temporary target.
    if (receiver) receiver(std::move(item));
  }
  std::lock_guard lock(state->mutex);
  state->finished = true;
  state->ended.notify_all();
}

}  // namespace quillock
