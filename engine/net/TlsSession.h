#pragma once
// TLS for the HTTP client, through OpenSSL's libssl opened with dlopen on the first https
// connection: a program that only speaks plain http never maps libssl or libcrypto.
// Certificates are checked against the system's trust store (or one PEM file), and the
// server's name or IP address against the certificate.
#include <cstddef>
#include <memory>
#include <string>

namespace engine::http {

enum class TlsIo { Ok, WantRead, WantWrite, Closed, Error };

// Loads libssl once per process. Returns an empty text when it is usable, else why not.
const std::string& TlsLoadError();

// The trust settings every connection of one client shares.
class TlsContext {
 public:
  // caFile: PEM certificates to trust instead of the system's store; empty for the system's.
  static std::unique_ptr<TlsContext> Create(const std::string& caFile, std::string* error);
  ~TlsContext();
  TlsContext(const TlsContext&) = delete;
  TlsContext& operator=(const TlsContext&) = delete;
  const std::string& caFile() const { return caFile_; }

 private:
  friend class TlsSession;
  TlsContext() = default;
  void* ctx_ = nullptr;  // SSL_CTX*
  std::string caFile_;
};

// One client connection over a connected non-blocking socket (which it does not own).
class TlsSession {
 public:
  static std::unique_ptr<TlsSession> Create(TlsContext& context, int fd, const std::string& host,
                                            bool ipLiteral, std::string* error);
  ~TlsSession();
  TlsSession(const TlsSession&) = delete;
  TlsSession& operator=(const TlsSession&) = delete;

  // Each call does what it can without blocking; WantRead / WantWrite say what to wait for.
  TlsIo Handshake(std::string* error);
  TlsIo Read(char* buffer, std::size_t size, std::size_t* got, std::string* error);
  TlsIo Write(const char* data, std::size_t size, std::size_t* written, std::string* error);
  // Sends the closing alert if it can (never waits).
  void Close();

 private:
  TlsSession() = default;
  TlsIo Failure(int result, const char* what, std::string* error);
  void* ssl_ = nullptr;  // SSL*
  std::string host_;
  bool closed_ = false;
};

}  // namespace engine::http
