/*
 * A test HTTP server that answers from a fixed table of paths. The constructor binds a loopback
 * socket to a port the system picks, records that port for Url, and only then starts the serving
 * thread. Serve handles one connection at a time. Respond reads up to the end of the headers,
 * takes the path from the request line, and answers either 404 or, after the entry's delay, a 200
 * with the body. The table is only read after construction. The stop flag is the sole state the
 * two threads share, and the destructor sets it and joins before closing the listener.
 */
#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for tests of downloads: each path
// answers with a body after a delay; unknown paths get 404.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>

namespace quillock::test_support {

class LocalHttpServer {
 public:
  // With withLength false, no Content-Length is sent, and the body ends only when the connection
  // closes.
  struct Answer {
    std::string body;
    std::chrono::milliseconds delay{0};
    bool withLength = true;
  };

  explicit LocalHttpServer(std::map<std::string, Answer> answers) : m_answers(std::move(answers)) {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    // The zero-initialised address asked for port 0, so the system chose a free port, which
    // getsockname reads back.
    m_port = ntohs(address.sin_port);
    ::listen(m_listener, 8);
    // The thread starts last, after m_port is set and the socket listens, so Url is valid as soon
    // as the constructor returns.
    m_thread = std::thread([this] { Serve(); });
  }
  ~LocalHttpServer() {
    // Serve rechecks the flag at least every 50 ms, and a pending delay every 10 ms, so the join
    // does not wait out a long delay.
    m_stop = true;
    m_thread.join();
    ::close(m_listener);
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
  }

 private:
  void Serve() {
    while (!m_stop) {
      pollfd waiting{m_listener, POLLIN, 0};
      // The 50 ms timeout lets the loop notice m_stop. Timeouts and poll errors both just go round
      // again.
      if (::poll(&waiting, 1, 50) <= 0) continue;
      int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      Respond(client);
      ::close(client);
    }
  }

  void Respond(int client) {
    std::string request;
    char buffer[1024];
    // Only the headers are read, and any request body is ignored. If the client closes first, no
    // answer is sent.
    while (request.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      request.append(buffer, static_cast<size_t>(n));
    }
    // For "GET /a?b HTTP/1.1" the path is "/a?b", query included, so a table key must match it
    // exactly.
    const size_t start = request.find(' ') + 1;
    const std::string path = request.substr(start, request.find(' ', start) - start);
    auto found = m_answers.find(path);
    if (found == m_answers.end()) {
      Send(client, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      return;
    }
    const auto until = std::chrono::steady_clock::now() + found->second.delay;
    while (!m_stop && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Each answer closes its connection, since Serve closes the socket right after Respond.
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\n";
    if (found->second.withLength) {
      head += "Content-Length: " + std::to_string(found->second.body.size()) + "\r\n";
    }
    Send(client, head + "\r\n");
    Send(client, found->second.body);
  }

  // MSG_NOSIGNAL turns a write to a client that has gone away into an error return instead of
  // SIGPIPE. The loop resends after partial writes.
  static void Send(int client, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::send(client, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }

  std::map<std::string, Answer> m_answers;
  int m_listener = -1;
  uint16_t m_port = 0;
  // Atomic because the destructor's thread writes it while the serving thread reads it.
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

}  // namespace quillock::test_support
