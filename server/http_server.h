// HTTP/1.1 on Boost.Beast: keep-alive connections, bounded headers and bodies, timeouts; each
// request handed to the API on one of the server's threads.
#pragma once

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <memory>
#include <string>

namespace skybird::server {

class Api;

struct HttpConfig {
  std::string address = "127.0.0.1";
  unsigned short port = 8080;
  /// Take the client's address from the last X-Forwarded-For entry (behind a proxy of ours).
  bool trustForwarded = false;
  int idleSeconds = 30;
  /// Log every request (method, route, status, milliseconds, address).
  bool accessLog = false;
};

class HttpServer {
 public:
  HttpServer(boost::asio::io_context& io, HttpConfig config, Api& api);
  /// Binds and starts accepting; throws when the address cannot be bound.
  void Start();
  /// Stops accepting new connections; open ones finish their request and close.
  void StopAccepting();
  /// The port bound (the one asked for, or the system's choice for port 0).
  unsigned short port() const { return port_; }
  std::size_t active() const { return active_; }

 private:
  void Accept();
  boost::asio::io_context& io_;
  HttpConfig config_;
  Api& api_;
  boost::asio::ip::tcp::acceptor acceptor_;
  unsigned short port_ = 0;
  std::atomic<std::size_t> active_{0};
  std::atomic<bool> closing_{false};
  friend class Session;
};

}  // namespace skybird::server
