#pragma once
// CDownloadHelper: downloads files over HTTP(S) on a worker thread of its
// own, one request after the other. libcurl does the transfer, with the
// system's CA store and the usual proxy environment variables (http_proxy,
// https_proxy, no_proxy); only http and https are followed. A response
// larger than the limit, a server slower than the timeout or a failed
// transfer set the request's failure flag and leave an empty target file.
//
// Each finished request is handed to the receiver on the worker thread; the
// receiver owns it from then on (the desktop program posts it to its window).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quillock {

struct CDownloadItem {
  uint32_t number = 0;
  std::u16string name;
  std::string address;
  std::string user;
  std::string password;
  std::filesystem::path target;
  // The target is a temporary file made for the request ("download*.dat");
  // it is deleted with the request.
  bool temporaryTarget = false;
  bool failed = false;
  // libcurl's reason for a failure (for logs; not shown to users as such).
  std::string error;

  ~CDownloadItem();
};

struct CDownloadOptions {
  // Connection and whole transfer, in seconds.
  long timeoutSeconds = 30;
  size_t maxBytes = 1024 * 1024;
};

class CDownloadHelper {
 public:
  using Receiver = std::function<void(std::unique_ptr<CDownloadItem>)>;

  explicit CDownloadHelper(CDownloadOptions options = {});
  // Stops the worker and discards the queued requests.
  ~CDownloadHelper();
  CDownloadHelper(const CDownloadHelper&) = delete;
  CDownloadHelper& operator=(const CDownloadHelper&) = delete;

  // Called on the worker thread with every finished request; without a
  // receiver finished requests are discarded.
  void SetReceiver(Receiver receiver);
  // Queues a request (the worker starts with the first); returns its number.
  // Without a target a new empty temporary file "download*.dat" is made in
  // the process's private folder (model/private_folder.h).
  uint32_t AddDownload(std::u16string name, std::string address, std::string user = {},
                       std::string password = {},
                       std::optional<std::filesystem::path> target = std::nullopt);
  // Sets the stop flag and waits up to 5000 ms for the worker to end (a
  // transfer in progress is aborted). True when it ended.
  bool Stop();
  bool IsBusy() const;

 private:
  struct State;
  static void WorkerLoop(const std::shared_ptr<State>& state);
  std::shared_ptr<State> m_state;
};

}  // namespace quillock
