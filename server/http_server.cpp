// Sessions: read the header, choose the body limit by the call, read the body, answer.
#include "server/http_server.h"

#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>

#include "server/api.h"
#include "server/log.h"
#include "server/request.h"

namespace skybird::server {

namespace beast = boost::beast;
namespace http = beast::http;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// One connection. Each request goes through ReadHeader, OnHeader, OnBody, Api::Handle, Answered
// and Answer, which then starts the next ReadHeader or closes; a request refused early jumps
// straight to Answer. Every pending operation holds a shared_ptr to the session, so it lives
// exactly as long as something is outstanding. The server is held by reference and must outlive
// its sessions.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, HttpServer& server)
      : stream_(std::move(socket)), server_(server) {}

  void Start() {
    // Moves the first read onto the connection's strand. shared_from_this needs a shared_ptr that
    // already owns the session, so this cannot be done in the constructor.
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->ReadHeader(); });
  }

 private:
  void ReadHeader() {
    // A Beast parser takes one message only, so each request on a kept-alive connection gets a new
    // one. buffer_ is kept, since it may already hold the first bytes of the next request.
    parser_.emplace();
    parser_->header_limit(8 * 1024);
    // The largest any call takes while the header is read; the call's own once it is known.
    parser_->body_limit(kMaxScoreBody);
    // This limit also covers the wait for the next request and the reading of the body, because
    // OnHeader does not set it again.
    stream_.expires_after(std::chrono::seconds(server_.config_.idleSeconds));
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              self->OnHeader(ec);
                            });
  }

  void OnHeader(beast::error_code ec) {
    // The client has gone or stayed silent past the limit, so there is nobody to answer.
    if (ec == http::error::end_of_stream || ec == asio::error::eof ||
        ec == beast::error::timeout || ec == asio::error::connection_reset)
      return Close();
    // The connection cannot be kept here: the rest of the message is still unread, and the next
    // request could not be told from it.
    if (ec == http::error::header_limit || ec == http::error::body_limit)
      return Answer(Api::TooLarge(), false);
    if (ec) return Answer(Api::Malformed("the request is not HTTP/1.1 the server reads"), false);
    const auto& req = parser_->get();
    const Target t = RouteOf(std::string(req.method_string()), std::string(req.target()));
    parser_->body_limit(BodyLimit(t.route));
    // A body past its limit is refused from its declared length, before any of it is read.
    if (parser_->content_length() && *parser_->content_length() > BodyLimit(t.route))
      return Answer(Api::TooLarge(), false);
    // Goes on with the same parser, which already has the header, so only the body is read here.
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) {
                       self->OnBody(ec);
                     });
  }

  void OnBody(beast::error_code ec) {
    // A chunked body declares no length, so its excess shows only while it is read.
    if (ec == http::error::body_limit) return Answer(Api::TooLarge(), false);
    if (ec == beast::error::timeout || ec == asio::error::eof ||
        ec == asio::error::connection_reset)
      return Close();
    if (ec) return Answer(Api::Malformed("the request's body could not be read"), false);
    const auto began = std::chrono::steady_clock::now();
    // Counted until its answer is written: a drain waits for these, not for idle connections.
    ++server_.active_;
    // Remembers that this session added to active_. Answer also sends the early refusals, which
    // were never counted and must not be subtracted.
    counted_ = true;
    auto& req = parser_->get();
    Request r;
    r.method = std::string(req.method_string());
    r.target = std::string(req.target());
    r.authorization = std::string(req[http::field::authorization]);
    r.body = std::move(req.body());
    beast::error_code peerEc;
    // Fails when the client has already disconnected; the error code form keeps that from
    // throwing, and the address stays empty.
    const auto peer = stream_.socket().remote_endpoint(peerEc);
    r.address = peerEc ? "" : peer.address().to_string();
    if (server_.config_.trustForwarded) {
      const std::string forwarded(req["X-Forwarded-For"]);
      if (!forwarded.empty()) {
        // Each proxy appends to the right, so the last entry is the one the nearest proxy wrote.
        // "a, b" gives " b", then "b" once the space is gone. An empty entry or one over 64
        // characters leaves the socket's address in place.
        const std::size_t comma = forwarded.rfind(',');
        std::string last = comma == std::string::npos ? forwarded : forwarded.substr(comma + 1);
        while (!last.empty() && last.front() == ' ') last.erase(0, 1);
        if (!last.empty() && last.size() <= 64) r.address = last;
      }
    }
    // Settled before the call is handled: a drain that starts while this request is under way
    // closes the connection only after its next one.
    const bool keep = req.keep_alive() && !server_.closing_ && !server_.api_.draining();
    // The answer may come from another thread (a statistics update waits for its group's
    // commit): it is written on this connection's strand.
    server_.api_.Handle(r, [self = shared_from_this(), method = r.method, target = r.target,
                            began, keep](Response resp) {
      asio::dispatch(self->stream_.get_executor(),
                     [self, method, target, began, keep, resp = std::move(resp)] {
                       self->Answered(method, target, began, keep, resp);
                     });
    });
  }

  void Answered(const std::string& method, const std::string& target,
                std::chrono::steady_clock::time_point began, bool keep, const Response& resp) {
    // Only requests whose body was read get here; those refused in OnHeader or OnBody go straight
    // to Answer and leave no line. The time runs from the end of the body to the answer being
    // ready, without the writing.
    if (server_.config_.accessLog) {
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began)
              .count();
      // The route without its query or ids: nothing a client sent goes into the log.
      Log(method + " " + std::string(RouteName(RouteOf(method, target).route)) + " " +
          std::to_string(resp.status) + " " + std::to_string(ms) + "ms");
    }
    Answer(resp, keep);
  }

  static const char* RouteName(Route r) {
    switch (r) {
      case Route::Login: return "login";
      case Route::Statistics: return "statistics";
      case Route::SubmitScore: return "scores";
      case Route::Submission: return "submission";
      case Route::Top: return "top";
      case Route::Around: return "around";
      case Route::Unlock: return "unlock";
      case Route::Achievements: return "achievements";
      case Route::Health: return "health";
      case Route::Ready: return "ready";
      case Route::AdminPage: return "admin";
      case Route::AdminStats: return "admin-stats";
      case Route::DeleteAccount: return "delete-account";
      case Route::Profile: return "profile";
      case Route::ProfileCode: return "profile-code";
      case Route::ProfilePeek: return "profile-peek";
      case Route::ProfileLink: return "profile-link";
      case Route::NotFound: return "(no such call)";
      case Route::MethodNotAllowed: return "(wrong method)";
    }
    // Reached only by a value outside the enumeration. With no default case, a compiler that
    // checks switches can point out a Route added without a name.
    return "?";
  }

  // An empty contentType means a JSON answer, made from resp.body; otherwise resp.raw is sent as
  // it is under the given type, with the page's extra headers. The message sits in a shared_ptr
  // that the completion handler also holds, because async_write only refers to it and it must
  // outlast this call.
  void Answer(const Response& resp, bool keep) {
    auto res = std::make_shared<http::response<http::string_body>>();
    res->version(11);
    res->result(static_cast<http::status>(resp.status));
    res->set(http::field::server, "skybird-server");
    res->set(http::field::content_type,
             resp.contentType.empty() ? "application/json" : resp.contentType);
    res->set(http::field::cache_control, "no-store");
    if (!resp.contentType.empty()) {
      // The operators' page loads nothing from elsewhere and is framed by no other site.
      res->set("Content-Security-Policy",
               "default-src 'none'; script-src 'self' 'unsafe-inline'; style-src 'unsafe-inline'; "
               "connect-src 'self'; img-src data:; frame-ancestors 'none'");
      res->set("X-Content-Type-Options", "nosniff");
      res->set("Referrer-Policy", "no-referrer");
    }
    if (resp.retryAfter > 0) res->set(http::field::retry_after, std::to_string(resp.retryAfter));
    res->body() = resp.contentType.empty() ? resp.body.dump() : resp.raw;
    res->keep_alive(keep);
    // Sets Content-Length from the body, so it has to come after the body is filled in.
    res->prepare_payload();
    // Starts the limit afresh, so the time the API took does not count against the writing.
    stream_.expires_after(std::chrono::seconds(server_.config_.idleSeconds));
    http::async_write(stream_, *res,
                      [self = shared_from_this(), res, keep](beast::error_code ec, std::size_t) {
                        // Taken off on a failed write too, or a drain would go on waiting for a
                        // request that has ended. Clearing counted_ keeps it to one subtraction
                        // for each addition.
                        if (self->counted_) --self->server_.active_;
                        self->counted_ = false;
                        if (ec || !keep) return self->Close();
                        self->ReadHeader();
                      });
  }

  void Close() {
    beast::error_code ec;
    // Closes the sending side only, so the client sees the end after the whole answer. The socket
    // itself closes when the last shared_ptr to the session goes. An error here means the
    // connection is already down and is ignored.
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  HttpServer& server_;
  bool counted_ = false;
};

HttpServer::HttpServer(asio::io_context& io, HttpConfig config, Api& api)
    : io_(io), config_(std::move(config)), api_(api), acceptor_(io) {}

void HttpServer::Start() {
  const tcp::endpoint ep(asio::ip::make_address(config_.address), config_.port);
  acceptor_.open(ep.protocol());
  acceptor_.set_option(asio::socket_base::reuse_address(true));
  acceptor_.bind(ep);
  acceptor_.listen(asio::socket_base::max_listen_connections);
  port_ = acceptor_.local_endpoint().port();
  Accept();
}

void HttpServer::StopAccepting() {
  // Set at once, so requests read from now on are answered without keep-alive. Closing the
  // acceptor then aborts the pending accept, which ends the loop in Accept.
  closing_ = true;
  asio::post(acceptor_.get_executor(), [this] {
    beast::error_code ec;
    acceptor_.close(ec);
  });
}

void HttpServer::Accept() {
  // Each socket gets a strand of its own, so the handlers of one session never run at the same
  // time although several threads run io_.
  acceptor_.async_accept(asio::make_strand(io_), [this](beast::error_code ec, tcp::socket s) {
    if (ec == asio::error::operation_aborted || !acceptor_.is_open()) return;
    // One failed accept does not end the loop; only a closed acceptor does. An error from setting
    // no_delay is ignored and the session starts anyway.
    if (!ec) {
      s.set_option(tcp::no_delay(true), ec);
      std::make_shared<Session>(std::move(s), *this)->Start();
    }
    Accept();
  });
}

}  // namespace skybird::server
