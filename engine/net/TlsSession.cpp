/*
 * Runs TLS over a socket the caller has connected, using an OpenSSL opened at run time. The first
 * use fills a table of function pointers that lives as long as the process; a TlsContext then
 * holds the certificate and protocol settings, and each TlsSession made from it serves one
 * connection. A session is driven by repeating Handshake until it gives Ok, then Read and Write,
 * then Close. Calls that cannot finish go through Failure, which reads OpenSSL's error queue and
 * errno; both are per thread, so they are cleared before each operation.
 */
#include "engine/net/TlsSession.h"

// Only for the prototypes and constants: nothing here links against OpenSSL. Every call goes
// through the table below, filled from the library opened at run time.
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <type_traits>

namespace engine::http {

namespace {

// OpenSSL 3's soname: its ABI is the one the prototypes above describe.
constexpr const char* kSslLibrary = "libssl.so.3";

struct SslApi {
  // Empty means every pointer below is set and the library is initialised; it must be checked
  // before any of them is called.
  std::string error;
  // decltype takes each signature from the headers without referring to the function itself, so
  // the compiler checks the calls and the linker needs no OpenSSL.
  decltype(&OPENSSL_init_ssl) init_ssl = nullptr;
  decltype(&TLS_client_method) client_method = nullptr;
  decltype(&SSL_CTX_new) ctx_new = nullptr;
  decltype(&SSL_CTX_free) ctx_free = nullptr;
  decltype(&SSL_CTX_set_verify) ctx_set_verify = nullptr;
  decltype(&SSL_CTX_set_default_verify_paths) ctx_default_paths = nullptr;
  decltype(&SSL_CTX_load_verify_file) ctx_load_file = nullptr;
  decltype(&SSL_CTX_set_options) ctx_set_options = nullptr;
  decltype(&SSL_CTX_ctrl) ctx_ctrl = nullptr;
  decltype(&SSL_new) ssl_new = nullptr;
  decltype(&SSL_free) ssl_free = nullptr;
  decltype(&SSL_set_fd) set_fd = nullptr;
  decltype(&SSL_ctrl) ssl_ctrl = nullptr;
  decltype(&SSL_set1_host) set1_host = nullptr;
  decltype(&SSL_get0_param) get0_param = nullptr;
  decltype(&SSL_set_connect_state) set_connect_state = nullptr;
  decltype(&SSL_do_handshake) do_handshake = nullptr;
  decltype(&SSL_read) read = nullptr;
  decltype(&SSL_write) write = nullptr;
  decltype(&SSL_shutdown) shutdown = nullptr;
  decltype(&SSL_get_error) get_error = nullptr;
  decltype(&SSL_get_verify_result) get_verify_result = nullptr;
  // libcrypto's, found through libssl's own dependencies.
  decltype(&X509_VERIFY_PARAM_set1_ip_asc) param_set1_ip = nullptr;
  decltype(&X509_VERIFY_PARAM_set_hostflags) param_set_hostflags = nullptr;
  decltype(&X509_verify_cert_error_string) verify_error_string = nullptr;
  decltype(&ERR_get_error) err_get = nullptr;
  decltype(&ERR_error_string_n) err_string = nullptr;
  decltype(&ERR_clear_error) err_clear = nullptr;

  SslApi() {
    // RTLD_NOW makes unresolved symbols fail here rather than in the middle of a transfer;
    // RTLD_LOCAL keeps OpenSSL's names from being used to resolve other libraries.
    void* lib = dlopen(kSslLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* why = dlerror();
      error = std::string("https needs OpenSSL's ") + kSslLibrary + ", which cannot be loaded: " +
              (why ? why : "unknown error");
      return;
    }
    // Looks up one function and casts it to the pointer's own type. Only the first missing name is
    // reported; the later lookups still run but leave that message alone.
    auto find = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      if (!fn && error.empty()) error = std::string("https: ") + kSslLibrary + " has no " + name;
    };
    find(init_ssl, "OPENSSL_init_ssl");
    find(client_method, "TLS_client_method");
    find(ctx_new, "SSL_CTX_new");
    find(ctx_free, "SSL_CTX_free");
    find(ctx_set_verify, "SSL_CTX_set_verify");
    find(ctx_default_paths, "SSL_CTX_set_default_verify_paths");
    find(ctx_load_file, "SSL_CTX_load_verify_file");
    find(ctx_set_options, "SSL_CTX_set_options");
    find(ctx_ctrl, "SSL_CTX_ctrl");
    find(ssl_new, "SSL_new");
    find(ssl_free, "SSL_free");
    find(set_fd, "SSL_set_fd");
    find(ssl_ctrl, "SSL_ctrl");
    find(set1_host, "SSL_set1_host");
    find(get0_param, "SSL_get0_param");
    find(set_connect_state, "SSL_set_connect_state");
    find(do_handshake, "SSL_do_handshake");
    find(read, "SSL_read");
    find(write, "SSL_write");
    find(shutdown, "SSL_shutdown");
    find(get_error, "SSL_get_error");
    find(get_verify_result, "SSL_get_verify_result");
    find(param_set1_ip, "X509_VERIFY_PARAM_set1_ip_asc");
    find(param_set_hostflags, "X509_VERIFY_PARAM_set_hostflags");
    find(verify_error_string, "X509_verify_cert_error_string");
    find(err_get, "ERR_get_error");
    find(err_string, "ERR_error_string_n");
    find(err_clear, "ERR_clear_error");
    // The library stays open for the rest of the process: unloading OpenSSL is never safe.
    if (!error.empty()) return;
    // No exit handler of OpenSSL's own: a transfer still on the client's worker while the
    // process exits must not find the library torn down under it. The system frees its state.
    if (init_ssl(OPENSSL_INIT_NO_ATEXIT, nullptr) != 1) error = "https: OpenSSL failed to initialise";
  }

  // The reason of the oldest queued OpenSSL error, or `fallback`.
  std::string QueuedError(const char* fallback) const {
    // Takes the oldest error as the likely cause and clears the others, so that they are not
    // blamed on a later call.
    const unsigned long code = err_get();
    if (code == 0) return fallback;
    char text[256];
    err_string(code, text, sizeof text);
    err_clear();
    return text;
  }
};

// Loaded by the first https connection, on the client's worker thread. Never destroyed.
const SslApi& Ssl() {
  // A static local is initialised once even when several threads arrive together. A failed load is
  // kept as well, so later calls report the same error without trying again.
  static const SslApi* api = new SslApi();
  return *api;
}

}  // namespace

// Asking loads the library if nothing has yet; an empty string means https can be used.
const std::string& TlsLoadError() { return Ssl().error; }

std::unique_ptr<TlsContext> TlsContext::Create(const std::string& caFile, std::string* error) {
  const SslApi& ssl = Ssl();
  if (!ssl.error.empty()) {
    *error = ssl.error;
    return nullptr;
  }
  // Owns the context as soon as it is stored below, so a later failure return frees it through the
  // destructor.
  std::unique_ptr<TlsContext> out(new TlsContext());
  out->caFile_ = caFile;
  ssl.err_clear();
  auto* ctx = ssl.ctx_new(ssl.client_method());
  if (!ctx) {
    *error = "https: " + ssl.QueuedError("cannot make a TLS context");
    return nullptr;
  }
  out->ctx_ = ctx;
  // Without this a client would accept any certificate. The null callback leaves OpenSSL's own
  // verdict in force.
  ssl.ctx_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
  // OpenSSL offers this setting, like the mode below, only as a macro over its ctrl function, and
  // a macro cannot be looked up with dlsym. Versions before TLS 1.2 are refused.
  ssl.ctx_ctrl(ctx, SSL_CTRL_SET_MIN_PROTO_VERSION, TLS1_2_VERSION, nullptr);
  // Partial writes let Write report progress after part of a large buffer. The moving buffer mode
  // lets a repeated write pass the same bytes from another address, for instance after a string
  // was reallocated.
  ssl.ctx_ctrl(ctx, SSL_CTRL_MODE, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER, nullptr);
  // A server that closes without the closing alert ends the stream like one that sends it:
  // the reply's own framing (its length, the last chunk) tells whether it was cut short.
  ssl.ctx_set_options(ctx, SSL_OP_IGNORE_UNEXPECTED_EOF);
  // A given file is used instead of the system's certificates, not in addition to them.
  const bool loaded = caFile.empty() ? ssl.ctx_default_paths(ctx) == 1 : ssl.ctx_load_file(ctx, caFile.c_str()) == 1;
  if (!loaded) {
    *error = "https: cannot load the trusted certificates" + (caFile.empty() ? std::string() : " of " + caFile) +
             ": " + ssl.QueuedError("unknown error");
    return nullptr;
  }
  return out;
}

TlsContext::~TlsContext() {
  // The pointer is null when Create failed before making the context. OpenSSL counts references,
  // so a session still open keeps the context alive.
  if (ctx_) Ssl().ctx_free(static_cast<SSL_CTX*>(ctx_));
}

// The socket stays the caller's: OpenSSL does not close a descriptor set this way, so it must stay
// open while the session is used and be closed separately. The host has to be the bare name or
// address, without brackets or port.
std::unique_ptr<TlsSession> TlsSession::Create(TlsContext& context, int fd, const std::string& host,
                                               bool ipLiteral, std::string* error) {
  const SslApi& ssl = Ssl();
  ssl.err_clear();
  std::unique_ptr<TlsSession> out(new TlsSession());
  out->host_ = host;
  SSL* s = ssl.ssl_new(static_cast<SSL_CTX*>(context.ctx_));
  if (!s) {
    *error = "https: " + ssl.QueuedError("cannot make a TLS session");
    return nullptr;
  }
  out->ssl_ = s;
  // Each later step runs only if the ones before it succeeded, so the first failure's queued error
  // is the one reported.
  bool ok = ssl.set_fd(s, fd) == 1;
  if (ipLiteral) {
    // An address is checked against the certificate's IP entries; names are not sent for it.
    ok = ok && ssl.param_set1_ip(ssl.get0_param(s), host.c_str()) == 1;
  } else {
    // "*.example.com" still matches a host, but a wildcard inside a label such as "w*.example.com"
    // does not.
    ssl.param_set_hostflags(ssl.get0_param(s), X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    // Ties the certificate to this host. Without it any certificate from a trusted issuer would
    // pass, whatever name it carries.
    ok = ok && ssl.set1_host(s, host.c_str()) == 1;
    // Sends the name in the handshake so that a server with several sites can choose the right
    // certificate. This too is a macro over the ctrl function.
    ok = ok && ssl.ssl_ctrl(s, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                            const_cast<char*>(host.c_str())) == 1;
  }
  if (!ok) {
    *error = "https: cannot set up the TLS session for " + host + ": " + ssl.QueuedError("unknown error");
    return nullptr;
  }
  // Fixes the client role, which do_handshake needs to know before its first call.
  ssl.set_connect_state(s);
  return out;
}

TlsSession::~TlsSession() {
  // Frees the session without telling the peer; the closing alert is sent by Close.
  if (ssl_) Ssl().ssl_free(static_cast<SSL*>(ssl_));
}

// Must follow the failed call directly, since get_error also looks at the thread's error queue and
// another OpenSSL call in between could change the answer. The two Want results leave the session
// open and *error untouched: the caller waits for the socket and repeats the call.
TlsIo TlsSession::Failure(int result, const char* what, std::string* error) {
  const SslApi& ssl = Ssl();
  auto* s = static_cast<SSL*>(ssl_);
  const int code = ssl.get_error(s, result);
  switch (code) {
    case SSL_ERROR_WANT_READ:
      return TlsIo::WantRead;
    case SSL_ERROR_WANT_WRITE:
      return TlsIo::WantWrite;
    // The peer ended the stream. Read passes this on as a normal end, while Handshake and Write
    // turn it into an error.
    case SSL_ERROR_ZERO_RETURN:
      closed_ = true;
      return TlsIo::Closed;
    default:
      break;
  }
  closed_ = true;  // no closing alert after a failure
  // Asked first because a refused certificate otherwise shows up only as a general handshake
  // failure; this gives the actual reason, such as an expired certificate.
  const long verify = ssl.get_verify_result(s);
  if (verify != X509_V_OK) {
    *error = "certificate of " + host_ + " refused: " + ssl.verify_error_string(verify);
  } else if (code == SSL_ERROR_SYSCALL && errno != 0) {
    *error = std::string(what) + " with " + host_ + " failed: " + std::strerror(errno);
  } else if (code == SSL_ERROR_SYSCALL) {
    *error = std::string(what) + " with " + host_ + " failed: the connection closed";
  } else {
    *error = std::string(what) + " with " + host_ + " failed: " + ssl.QueuedError("TLS error");
  }
  // The branches that do not use QueuedError leave entries behind, which would disturb the next
  // session on this thread.
  ssl.err_clear();
  return TlsIo::Error;
}

TlsIo TlsSession::Handshake(std::string* error) {
  const SslApi& ssl = Ssl();
  ssl.err_clear();
  // Failure takes a nonzero errno as the cause, so a value left by an earlier system call must not
  // remain.
  errno = 0;
  const int r = ssl.do_handshake(static_cast<SSL*>(ssl_));
  if (r == 1) {
    // Belt and braces: SSL_VERIFY_PEER already fails the handshake on a refused certificate.
    const long verify = ssl.get_verify_result(static_cast<SSL*>(ssl_));
    if (verify != X509_V_OK) {
      closed_ = true;
      *error = "certificate of " + host_ + " refused: " + ssl.verify_error_string(verify);
      return TlsIo::Error;
    }
    return TlsIo::Ok;
  }
  const TlsIo io = Failure(r, "TLS handshake", error);
  // A close before the handshake is complete is no orderly end, so it becomes an error with its
  // own text.
  if (io == TlsIo::Closed) {
    *error = "TLS handshake with " + host_ + " failed: the connection closed";
    return TlsIo::Error;
  }
  return io;
}

TlsIo TlsSession::Read(char* buffer, std::size_t size, std::size_t* got, std::string* error) {
  const SslApi& ssl = Ssl();
  ssl.err_clear();
  errno = 0;
  // OpenSSL takes the size as an int; anything above 1 GiB is cut to that, and the caller reads
  // the rest with further calls.
  const int want = static_cast<int>(std::min<std::size_t>(size, 1 << 30));
  const int r = ssl.read(static_cast<SSL*>(ssl_), buffer, want);
  if (r > 0) {
    *got = static_cast<std::size_t>(r);
    return TlsIo::Ok;
  }
  *got = 0;
  // Closed reaches the caller without an error text. Whether the reply was complete is for its
  // framing to tell.
  return Failure(r, "TLS read", error);
}

// Ok may cover only part of the data, so the caller goes on from *written. After WantRead or
// WantWrite nothing is counted as written and the same bytes must be offered again. WantRead is
// possible here too, as TLS may need to receive before it can send.
TlsIo TlsSession::Write(const char* data, std::size_t size, std::size_t* written, std::string* error) {
  const SslApi& ssl = Ssl();
  ssl.err_clear();
  errno = 0;
  const int want = static_cast<int>(std::min<std::size_t>(size, 1 << 30));
  const int r = ssl.write(static_cast<SSL*>(ssl_), data, want);
  if (r > 0) {
    *written = static_cast<std::size_t>(r);
    return TlsIo::Ok;
  }
  *written = 0;
  const TlsIo io = Failure(r, "TLS write", error);
  // Unlike for Read, a close here means data was left unsent, so it is reported as an error.
  if (io == TlsIo::Closed) {
    *error = "TLS write to " + host_ + " failed: the connection closed";
    return TlsIo::Error;
  }
  return io;
}

void TlsSession::Close() {
  // closed_ is set after a failure or the peer's close, when no alert is to be sent, and also by
  // the first Close, so a second one does nothing.
  if (!ssl_ || closed_) return;
  closed_ = true;
  const SslApi& ssl = Ssl();
  ssl.shutdown(static_cast<SSL*>(ssl_));  // one try on the non-blocking socket
  // The result of the shutdown is ignored, so any error it queued must be removed before the
  // thread's next TLS call.
  ssl.err_clear();
}

}  // namespace engine::http
