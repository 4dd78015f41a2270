#include "server/kelvo-server/Admin.h"

#include "server/kelvo-server/Storage.h"

namespace kelvo::server {

bool AdminSetGift(Database& db, std::int64_t uid, const std::string& code, std::int64_t value) {
  return db.Run("UPDATE users SET gift_code = ?, gift_value = ? WHERE uid = ?", {code, value, uid}) == 1;
}

bool AdminSetBlock(Database& db, std::int64_t uid, const std::string& message) {
  return db.Run("UPDATE users SET black_msg = ? WHERE uid = ?", {message, uid}) == 1;
}

std::string AdminDescribeUser(Database& db, std::int64_t uid) {
  std::string out;
  db.Query("SELECT uid, os, dvname, lbname, lbname_cs, gift_code, gift_value, black_msg FROM users WHERE uid = ?",
           {uid}, [&](const Row& st) {
             out = "uid=" + std::to_string(st.Int(0)) + " os=\"" + st.Text(1) + "\" device=\"" + st.Text(2) +
                   "\" name=\"" + st.Text(3) + "\" courseName=\"" + st.Text(4) + "\" gift=\"" + st.Text(5) +
                   "\":" + std::to_string(st.Int(6)) + " block=\"" + st.Text(7) + "\"";
           });
  return out;
}

}  // namespace kelvo::server
