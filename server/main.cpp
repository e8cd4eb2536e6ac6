// skybird-server: flags and environment, migrations, the verifier pool, the HTTP threads, and
// a drain on SIGTERM.
#include <CLI/CLI.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "server/api.h"
#include "server/crypto.h"
#include "server/http_server.h"
#include "server/log.h"
#include "server/migrate.h"
#include "server/pg.h"
#include "server/verifier.h"

#ifndef SKYBIRD_SERVER_MIGRATIONS
// Used when the build names no folder; being relative, it is looked up from the working directory.
#define SKYBIRD_SERVER_MIGRATIONS "server/migrations"
#endif
#ifndef SKYBIRD_SERVER_VERIFIER
#define SKYBIRD_SERVER_VERIFIER "skybird"
#endif

namespace {

// A variable that is set but empty counts as unset: SKYBIRD_LISTEN="" still gives the fallback.
std::string Env(const char* name, const std::string& fallback = "") {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : fallback;
}

}  // namespace

// Start-up runs in a fixed order: settings, libsodium, schema, verifier pool, API, and then either
// the job queue or HTTP. The checks written out here return 2 for a setting that cannot be used, a
// failed start returns 1, and an orderly stop returns 0.
int main(int argc, char** argv) {
  using namespace skybird::server;
  CLI::App app{"skybird-server: the game's backend (HTTP/1.1 JSON API on PostgreSQL and Redis)",
               "skybird-server"};
  ApiConfig api;
  HttpConfig http;
  VerifierConfig verifier;
  // The environment is read before the options are declared. Each option is bound to its variable
  // and leaves it alone when not given, so a flag wins over the environment, and the environment
  // over the built-in value.
  std::string listen = Env("SKYBIRD_LISTEN", "127.0.0.1:8080");
  api.databaseUrl = Env("SKYBIRD_DATABASE_URL");
  api.redisAddress = Env("SKYBIRD_REDIS", "127.0.0.1:6379");
  // The operators' page is on only while a token is set, and only from the environment: a
  // command line shows in the process list.
  api.adminToken = Env("SKYBIRD_ADMIN_TOKEN");
  if (!api.adminToken.empty() && api.adminToken.size() < 16) {
    Log("warning: SKYBIRD_ADMIN_TOKEN is shorter than 16 characters; the operators' page is off");
    api.adminToken.clear();
  }
  std::string migrations = Env("SKYBIRD_MIGRATIONS", SKYBIRD_SERVER_MIGRATIONS);
  verifier.binary = Env("SKYBIRD_VERIFIER", SKYBIRD_SERVER_VERIFIER);
  verifier.workRoot = Env("SKYBIRD_VERIFY_DIR", "/tmp/skybird-verify");
  int threads = 8;
  int drainSeconds = 5;
  bool verifierOnly = false;
  QueueConfig queue;
  // Host and process id together, as in "verifier:4242", so two verifiers on one host hold their
  // jobs under different names.
  queue.name = Env("HOSTNAME", "verifier") + ":" + std::to_string(::getpid());
  std::string portFile;
  app.add_option("--listen", listen, "address:port to serve on (SKYBIRD_LISTEN; port 0: any)");
  app.add_option("--database-url", api.databaseUrl,
                 "PostgreSQL connection string (SKYBIRD_DATABASE_URL; a password belongs in "
                 "PGPASSWORD or ~/.pgpass, not here)");
  app.add_option("--redis", api.redisAddress,
                 "Redis host:port, socket path, or sentinel:HOST:PORT,.../NAME (SKYBIRD_REDIS; a "
                 "password belongs in SKYBIRD_REDIS_PASSWORD, not here)");
  app.add_option("--migrations", migrations, "folder of the numbered schema migrations");
  app.add_option("--threads", threads, "request threads (each holds a connection to each store)")
      ->check(CLI::Range(1, 256));
  app.add_option("--verifier", verifier.binary, "the game binary that replays recordings");
  app.add_option("--content", verifier.contentDir, "the game's content folder for replays");
  std::string webVerifier = Env("SKYBIRD_WEB_VERIFIER");
  app.add_option("--web-verifier", webVerifier,
                 "the command that replays recordings made in the browser: the game's Node build, "
                 "as \"node build-web/skybird-verify.js\" (SKYBIRD_WEB_VERIFIER; none: they are "
                 "rejected as not verified)");
  app.add_option("--web-content", verifier.webContentDir,
                 "the content folder for browser replays (default: --content)");
  app.add_option("--web-verify-memory-mb", verifier.webMemoryMb,
                 "memory (data) limit of one browser replay in MB (0: none)")
      ->check(CLI::Range(0, 65536));
  app.add_option("--verify-dir", verifier.workRoot, "where replays get their fresh folders");
  app.add_option("--verifiers", verifier.workers,
                 "replays at once (0: only queue them for verifier processes)")
      ->check(CLI::Range(0, 256));
  app.add_flag("--verifier-only", verifierOnly,
               "serve no HTTP: take replay jobs from the database's queue and record verdicts");
  app.add_option("--verifier-name", queue.name, "who holds a job, as the queue shows it");
  app.add_option("--verify-lease-seconds", queue.leaseSeconds,
                 "how long a verifier holds a job before another may take it over")
      ->check(CLI::Range(1, 3600));
  app.add_option("--verify-cpu-seconds", verifier.cpuSeconds, "CPU time of one replay")
      ->check(CLI::Range(1, 3600));
  app.add_option("--verify-wall-seconds", verifier.wallSeconds, "time limit of one replay")
      ->check(CLI::Range(1, 3600));
  // The leading "!" makes this a negative flag: giving it sets persistent to false.
  app.add_flag("!--verify-one-shot", verifier.persistent,
               "a process of its own for each replay instead of long-lived workers");
  app.add_option("--verify-jobs-per-worker", verifier.jobsPerWorker,
                 "replays a worker runs before it is started anew")
      ->check(CLI::Range(1, 100000));
  app.add_option("--verify-memory-mb", verifier.memoryMb,
                 "memory (data) limit of one replay in MB (0: none, for sanitizer builds)")
      ->check(CLI::Range(0, 65536));
  app.add_option("--verify-wait-ms", api.verifyWaitMs,
                 "how long a submission waits for its verdict before answering pending")
      ->check(CLI::Range(0, 60000));
  // The upper bound is 366 * 24 * 3600 = 31,622,400 seconds.
  app.add_option("--session-seconds", api.sessionSeconds, "session lifetime")
      ->check(CLI::Range(1LL, 366LL * 24 * 3600));
  app.add_option("--rate-per-address", api.ratePerAddress, "requests a minute from one address (0: none)");
  app.add_option("--rate-per-player", api.ratePerPlayer, "requests a minute from one player (0: none)");
  app.add_flag("--trust-forwarded", http.trustForwarded,
               "take the client address from X-Forwarded-For (only behind our own proxy)");
  app.add_flag("--access-log", http.accessLog, "log each request (route, status, time; never who sent it)");
  app.add_option("--drain-seconds", drainSeconds,
                 "on SIGTERM, answer not-ready this long before closing the listener");
  app.add_option("--port-file", portFile, "write the bound port here once serving");
  app.add_option("--stat-committers", api.statCommitters,
                 "statistics transactions at once (the updates that arrive meanwhile share the "
                 "next)")
      ->check(CLI::Range(1, 64));
  app.add_option("--stat-batch", api.statBatch, "statistics updates at most in one transaction")
      ->check(CLI::Range(1, 10000));
  app.add_option("--session-cache-ms", api.sessionCacheMs,
                 "authenticate reads and statistics by a session found this long ago (0: ask "
                 "the database each time)")
      ->check(CLI::Range(0, 60000));
  app.add_option("--top-cache-ms", api.topCacheMs,
                 "serve a top list read from Redis again for this long (0: never)")
      ->check(CLI::Range(0, 10000));
  // Returns from main on a bad option and also after --help. The variables hold their final values
  // only below this line, so the checks that depend on them come after it.
  CLI11_PARSE(app, argc, argv);

  if (!webVerifier.empty()) {
    std::string why;
    // An empty result means the text could not be split into a command, and why then says what was
    // wrong with it.
    verifier.webCommand = CommandWords(webVerifier, why);
    if (verifier.webCommand.empty()) {
      std::cerr << "skybird-server: --web-verifier: " << why << "\n";
      return 2;
    }
  }
  if (api.databaseUrl.empty()) {
    std::cerr << "skybird-server: no database: give --database-url or SKYBIRD_DATABASE_URL\n";
    return 2;
  }
  // The last colon divides address from port, so an IPv6 address keeps its own: "::1:8080" gives
  // "::1" and 8080.
  const std::size_t colon = listen.rfind(':');
  if (colon == std::string::npos) {
    std::cerr << "skybird-server: --listen takes address:port\n";
    return 2;
  }
  http.address = listen.substr(0, colon);
  try {
    const int port = std::stoi(listen.substr(colon + 1));
    // stoi throws on text that is no number or does not fit an int; a port such as 70000 is thrown
    // here so that it ends in the same message.
    if (port < 0 || port > 65535) throw std::out_of_range("port");
    http.port = static_cast<unsigned short>(port);
  } catch (const std::exception&) {
    std::cerr << "skybird-server: --listen: bad port\n";
    return 2;
  }
  if (!CryptoInit()) {
    std::cerr << "skybird-server: libsodium could not start\n";
    return 1;
  }

  // The schema first: an instance that cannot bring it up to date does not serve.
  for (int attempt = 0;; ++attempt) {
    try {
      // The connection belongs to one attempt and closes with it, so every retry starts from a new
      // one.
      PgConnection db(api.databaseUrl);
      const int applied = ApplyMigrations(db, migrations);
      Log("schema: " + std::to_string(applied) + " migration(s) applied");
      break;
    } catch (const PgUnavailable& e) {
      // Attempts 0 to 30 make 31 tries with a second between them, which gives a database starting
      // alongside the server about half a minute. Only PgUnavailable is tried again; a failing
      // migration would fail the same way each time and ends the start at once.
      if (attempt >= 30) {
        std::cerr << "skybird-server: " << e.what() << "\n";
        return 1;
      }
      std::this_thread::sleep_for(std::chrono::seconds(1));
    } catch (const std::exception& e) {
      std::cerr << "skybird-server: migrations failed: " << e.what() << "\n";
      return 1;
    }
  }

  if (verifierOnly && verifier.workers == 0) {
    std::cerr << "skybird-server: --verifier-only needs --verifiers 1 or more\n";
    return 2;
  }
  // With --verifiers 0 an HTTP instance has no workers of its own, so it leaves replays in the
  // queue for --verifier-only processes.
  api.queueOnly = !verifierOnly && verifier.workers == 0;
  // Declared before the handler that refers to it. Locals are destroyed in reverse order, so the
  // handler goes first.
  VerifierPool pool(verifier);
  Log("verifier: " + std::to_string(verifier.workers) +
      (verifier.persistent ? " long-lived worker(s)" : " worker(s), a process per replay") +
      ", isolation: " + pool.isolation());
  Log(verifier.webCommand.empty()
          ? "verifier: no browser verifier (--web-verifier): browser recordings are not verified"
          : "verifier: browser recordings replay with " + webVerifier);
  Api handler(api, pool);
  if (verifierOnly) {
    // SIGTERM or SIGINT: the jobs under way run to their verdicts, then the process ends.
    static std::atomic<bool> stop{false};
    struct sigaction sa {};
    // A signal handler must be a plain function, so the lambda can capture nothing; stop is static
    // for that reason. Setting the flag is all it does, since little else may be done inside a
    // signal handler.
    sa.sa_handler = [](int) { stop = true; };
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    queue.workers = verifier.workers;
    Log("verifier " + queue.name + ": taking replay jobs with " + std::to_string(queue.workers) +
        " worker(s), a lease of " + std::to_string(queue.leaseSeconds) + " s");
    // Runs on the main thread and keeps it until stop is set. No io_context or listener exists in
    // this mode.
    handler.ServeQueue(queue, stop);
    pool.Shutdown();
    Log("stopped");
    return 0;
  }
  boost::asio::io_context io(threads);
  HttpServer server(io, http, handler);
  try {
    // Binds before any request thread exists, so a failure can simply return. Connections are
    // accepted but not served until io.run() below.
    server.Start();
  } catch (const std::exception& e) {
    std::cerr << "skybird-server: cannot listen on " << listen << ": " << e.what() << "\n";
    return 1;
  }
  Log("serving on " + http.address + ":" + std::to_string(server.port()) + " with " +
      std::to_string(threads) + " thread(s)");
  if (!portFile.empty()) {
    // Written under another name and then renamed, so whoever waits for the file never reads it
    // half written.
    const std::string tmp = portFile + ".tmp";
    if (FILE* f = std::fopen(tmp.c_str(), "w")) {
      std::fprintf(f, "%u\n", server.port());
      std::fclose(f);
      std::rename(tmp.c_str(), portFile.c_str());
    }
  }

  // Now and then: pending replays left by a stopped instance, expired sessions.
  boost::asio::steady_timer sweep(io);
  // A std::function, because the lambda has to call itself to set the next wait. That wait starts
  // only after Sweep returns, so timed sweeps do not overlap and come 30 s plus the length of a
  // sweep apart. The references captured stay valid, as the threads are joined before main's
  // locals go.
  std::function<void()> sweepLater = [&] {
    sweep.expires_after(std::chrono::seconds(30));
    sweep.async_wait([&](const boost::system::error_code& ec) {
      // Cancelling the timer arrives here as an error and ends the chain.
      if (ec) return;
      handler.Sweep();
      sweepLater();
    });
  };
  handler.Sweep();
  sweepLater();

  // SIGTERM: not ready at once (a balancer stops sending), then no new connections, then out
  // once the open requests are answered.
  boost::asio::signal_set signals(io, SIGTERM, SIGINT);
  boost::asio::steady_timer drain(io);
  // Looks every 100 ms whether the counted requests are done. Started with 100 it looks 101 times,
  // about 10 s in all, and then stops whatever is left.
  std::function<void(int)> waitLater = [&](int checks) {
    drain.expires_after(std::chrono::milliseconds(100));
    drain.async_wait([&, checks](const boost::system::error_code&) {
      if (server.active() == 0 || checks <= 0)
        io.stop();
      else
        waitLater(checks - 1);
    });
  };
  // This wait is set once, so only the first signal starts a drain. The set goes on catching later
  // ones, so a second SIGTERM neither hastens the stop nor kills the process.
  signals.async_wait([&](const boost::system::error_code& ec, int sig) {
    if (ec) return;
    Log(std::string("stopping on ") + (sig == SIGTERM ? "SIGTERM" : "SIGINT") + ": draining");
    // The listener stays open for drainSeconds after this, so that a balancer can still ask and be
    // told not ready. OnBody also stops keeping connections alive from here on.
    handler.SetDraining();
    // Without this the sweep would keep setting its timer and start new work during the drain.
    sweep.cancel();
    drain.expires_after(std::chrono::seconds(drainSeconds));
    drain.async_wait([&](const boost::system::error_code&) {
      server.StopAccepting();
      // The open requests get up to 10 s to be answered; the check runs on the server's own
      // threads, so nothing is left running when they stop.
      waitLater(100);
    });
  });

  std::vector<std::thread> pool_threads;
  // Starts at 1 because the main thread is one of the request threads: --threads 8 starts seven
  // here and uses main as the eighth. The pending accept and timers keep run() from returning
  // before io.stop().
  for (int i = 1; i < threads; ++i) pool_threads.emplace_back([&] { io.run(); });
  io.run();
  // Once these have ended no request or timer handler is running, and only then are the API and
  // the pool shut down.
  for (auto& t : pool_threads) t.join();
  handler.Shutdown();  // while the loop its answers go to is still there
  pool.Shutdown();  // before the handler its verdicts go to is gone
  Log("stopped");
  return 0;
}
