#pragma once
// A throwaway PostgreSQL cluster for tests: initdb in a temporary folder, the server on a free
// port of 127.0.0.1 (no other address), stopped and deleted at the end. As root the cluster
// belongs to the `postgres` user, as PostgreSQL requires. Without PostgreSQL installed,
// Available() is false and says why.
// The server runs detached from the test (pg_ctl daemonizes it), so a test killed on a
// time-out would leave it running: a watchdog outside the test's process tree waits on a pipe
// only the test holds, and when the test ends without saying it is done (killed, crashed,
// exited early) it stops the server and deletes the folder.
#include <string>

class PgCluster {
 public:
  PgCluster();
  ~PgCluster();
  PgCluster(const PgCluster&) = delete;
  PgCluster& operator=(const PgCluster&) = delete;

  bool Available() const { return port_ > 0; }
  const std::string& whyNot() const { return whyNot_; }
  int port() const { return port_; }
  // A new empty database; its URL.
  std::string NewDatabase();

 private:
  bool Run(const std::string& command);  // as the cluster's owner
  void StartWatchdog();

  std::string dir_, bin_, whyNot_;
  bool asPostgres_ = false;
  int port_ = 0;
  int databases_ = 0;
  int watchdog_ = -1;  // write end of the watchdog's pipe
};

// A free TCP port on 127.0.0.1 at the moment of the call.
int FreeLocalPort();
