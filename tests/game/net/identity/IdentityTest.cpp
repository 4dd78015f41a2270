// The identity services against a real kelvo-server: the user id on the first start, the login
// log once per run, gifts and forfeits, the pre-registration code, the block check and the
// liveness probe.
#include "../NetFixture.h"

#include "../../data/TestFolder.h"
#include "game/data/DataFolders.h"
#include "game/data/DataManager.h"
#include "game/core/Identity.h"
#include "server/kelvo-server/Admin.h"
#include "server/kelvo-server/Storage.h"

namespace kelvo {
namespace {

class IdentityTest : public NetFixture {
 protected:
  void SetUp() override {
    NetFixture::SetUp();
    DataFolders::Set({folder_.str(), std::string(KELVO_SOURCE_DIR) + "/content/db"});
    engine::GameObject::Create("DataManager")->AddComponent<DataManager>();
    dm_ = DataManager::Instance;
    ASSERT_NE(dm_, nullptr);
    dm_->SetAppSVURL(server_->ApiURL());
    id_ = web_->gameObject()->AddComponent<Identity>();
    id_->localize = [](const std::string& key) { return key + ":{0}"; };
    id_->showMessage = [this](const std::string& msg, std::function<void()> onClose) {
      messages_.push_back(msg);
      pendingClose_ = std::move(onClose);
    };
    id_->preRegistration = [this] { return pre_; };
  }
  void TearDown() override {
    DataFolders::Set(DataFolders::Defaults());
    NetFixture::TearDown();
  }

  // A user known to the server, stored as this device's id, with `tickets` free tickets.
  std::string Registered(int32_t tickets = 5) {
    const std::string uid = NewUser();
    dm_->SetUserID(uid);
    dm_->playerData.ticketsfree = tickets;
    dm_->playerData.ticketsbuy = 0;
    return uid;
  }
  int64_t Logins(const std::string& uid) {
    return server_->db()->QueryInt("SELECT COUNT(*) FROM logins WHERE uid = ?", {std::stoll(uid)});
  }
  // Runs frames for `seconds` of game time.
  void Wait(double seconds) {
    const int frames = static_cast<int>(seconds * 60.0);
    int n = 0;
    Frames([&] { return ++n > frames; });
  }
  void PressButton() {
    auto f = std::move(pendingClose_);
    pendingClose_ = {};
    if (f) f();
  }

  test::TestFolder folder_{"identity"};
  DataManager* dm_ = nullptr;
  Identity* id_ = nullptr;
  Identity::PreRegistration pre_;
  std::vector<std::string> messages_;
  std::function<void()> pendingClose_;
};

TEST_F(IdentityTest, FirstStartOnlyIssuesTheIdThenTheLoginLogGoesOncePerRun) {
  ASSERT_TRUE(dm_->UserID.empty());
  id_->CreateUserIDorSendLoginLog();
  ASSERT_TRUE(Frames([&] { return id_->userIdRepliesSeen == 1; }));
  const std::string uid = dm_->UserID;
  ASSERT_FALSE(uid.empty());
  Wait(1.0);
  EXPECT_EQ(Logins(uid), 0);
  EXPECT_EQ(id_->giftRepliesSeen, 0);
  EXPECT_FALSE(id_->state().isLoginLogSent);

  // The shop opens twice: one login log, a gift-code fetch each time, the same id.
  id_->CreateUserIDorSendLoginLog();
  id_->CreateUserIDorSendLoginLog();
  ASSERT_TRUE(Frames([&] { return id_->giftRepliesSeen == 2; }));
  EXPECT_EQ(Logins(uid), 1);
  // A new player's level list holds 501 entries (levels 1 and 501 open), and that is the count sent.
  EXPECT_EQ(server_->db()->QueryInt("SELECT level_clear FROM logins WHERE uid = ?", {std::stoll(uid)}), 501);
  EXPECT_EQ(dm_->UserID, uid);
  EXPECT_TRUE(id_->state().isLoginLogSent);

  // The id was stored under its key: a data manager started afresh reads it back.
  engine::GameObject::Destroy(dm_->gameObject());
  engine_.Step(0.0f);
  engine::GameObject::Create("DataManager2")->AddComponent<DataManager>();
  ASSERT_NE(DataManager::Instance, nullptr);
  EXPECT_EQ(DataManager::Instance->UserID, uid);
  dm_ = DataManager::Instance;
}

TEST_F(IdentityTest, NoIdIssuedWhenTheServerIsDownAndNothingElseIsSent) {
  dm_->SetAppSVURL("http://127.0.0.1:1/kelvo/api/");
  id_->CreateUserIDorSendLoginLog();
  ASSERT_TRUE(Frames([&] { return id_->userIdRepliesSeen == 1; }));
  EXPECT_TRUE(dm_->UserID.empty());
  id_->SendLoginLog();  // without an id: only marks the run
  EXPECT_TRUE(id_->state().isLoginLogSent);
}

TEST_F(IdentityTest, ForfeitIsAppliedAtStartWithoutTyping) {
  const std::string uid = Registered(5);
  ASSERT_TRUE(server::AdminSetGift(server_->db(), std::stoll(uid), "F1", -3));
  id_->CreateUserIDorSendLoginLog();
  ASSERT_TRUE(Frames([&] { return id_->giftFinRepliesSeen == 1; }));
  EXPECT_EQ(dm_->GetNumOfTickets(), 2);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "Msg_TicketForfeited:3");
  // The tickets taken away are logged with the kind of tickets taken back (1), not as a redo.
  ASSERT_TRUE(Frames([&] {
    return server_->db()->QueryInt("SELECT COUNT(*) FROM ticket_logs WHERE uid = ?", {std::stoll(uid)}) > 0;
  }));
  EXPECT_EQ(server_->db()->QueryInt("SELECT MIN(kind) FROM ticket_logs WHERE uid = ?", {std::stoll(uid)}), 1);
  EXPECT_EQ(id_->state().giftValue, 0);
  EXPECT_TRUE(id_->state().giftCode.empty());
  EXPECT_FALSE(id_->IsCodeAreaVisible());
  // The server no longer holds the gift.
  id_->GetGiftCode();
  ASSERT_TRUE(Frames([&] { return id_->giftRepliesSeen == 2; }));
  EXPECT_EQ(id_->state().giftValue, 0);
}

TEST_F(IdentityTest, GiftIsRedeemedOnlyByTheExactCode) {
  const std::string uid = Registered(1);
  ASSERT_TRUE(server::AdminSetGift(server_->db(), std::stoll(uid), "AbC7", 5));
  id_->GetGiftCode();
  ASSERT_TRUE(Frames([&] { return id_->giftRepliesSeen == 1; }));
  EXPECT_EQ(id_->state().giftCode, "AbC7");
  EXPECT_EQ(id_->state().giftValue, 5);
  EXPECT_TRUE(id_->IsCodeAreaVisible());

  int cleared = 0;
  auto clear = [&] { ++cleared; };
  // Another letter case, spaces, letters, too many digits, an unknown number (no
  // pre-registration code configured): the player is told, the field cleared, nothing sent.
  const std::string wrong[] = {"abc7", "AbC7 ", "Ab C7", "1234567890123456789012345678901234567890", "99999"};
  for (const std::string& typed : wrong) {
    SCOPED_TRACE(typed);
    const size_t before = messages_.size();
    id_->OnEndGiftIDEditing(typed, clear);
    ASSERT_EQ(messages_.size(), before + 1);
    EXPECT_EQ(messages_.back(), "Msg_InputValueError:{0}");
    PressButton();
  }
  EXPECT_EQ(cleared, 5);
  id_->OnEndGiftIDEditing("", clear);  // nothing typed: nothing happens
  EXPECT_EQ(cleared, 5);
  Wait(0.5);
  EXPECT_EQ(id_->giftFinRepliesSeen, 0);
  EXPECT_EQ(dm_->GetNumOfTickets(), 1);

  messages_.clear();
  id_->OnEndGiftIDEditing("AbC7", clear);
  EXPECT_EQ(cleared, 6);
  ASSERT_TRUE(Frames([&] { return id_->giftFinRepliesSeen == 1; }));
  EXPECT_EQ(dm_->GetNumOfTickets(), 6);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "Msg_TicketObtained:5");
  EXPECT_FALSE(id_->IsCodeAreaVisible());
}

TEST_F(IdentityTest, FailedRedemptionLeavesTheGiftPending) {
  const std::string uid = Registered(1);
  ASSERT_TRUE(server::AdminSetGift(server_->db(), std::stoll(uid), "G", 4));
  id_->GetGiftCode();
  ASSERT_TRUE(Frames([&] { return id_->giftRepliesSeen == 1; }));
  // The operator withdrew the gift meanwhile: the server refuses the redemption.
  ASSERT_TRUE(server::AdminSetGift(server_->db(), std::stoll(uid), "", 0));
  id_->OnEndGiftIDEditing("G", {});
  ASSERT_TRUE(Frames([&] { return id_->giftFinRepliesSeen == 1; }));
  EXPECT_EQ(dm_->GetNumOfTickets(), 1);
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(id_->state().giftCode, "G");
  EXPECT_EQ(id_->state().giftValue, 4);
  EXPECT_TRUE(id_->IsCodeAreaVisible());
}

TEST_F(IdentityTest, PreRegistrationCodeWorksOnce) {
  Registered(0);
  pre_ = {"SPRING", 10};
  EXPECT_TRUE(id_->IsCodeAreaVisible());
  int cleared = 0, refreshed = 0;
  auto clear = [&] { ++cleared; };
  auto refresh = [&] { ++refreshed; };

  id_->OnEndGiftIDEditing("SPRING", clear, refresh);
  EXPECT_EQ(dm_->GetNumOfTickets(), 10);
  EXPECT_TRUE(dm_->IsYoyakuEarned());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "Msg_ObtainedTickets:10");
  EXPECT_EQ(cleared, 0);  // the field clears when the button is pressed
  PressButton();
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(refreshed, 1);
  EXPECT_FALSE(id_->IsCodeAreaVisible());

  id_->OnEndGiftIDEditing("SPRING", clear, refresh);
  EXPECT_EQ(dm_->GetNumOfTickets(), 10);
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[1], "Msg_InputValueError:{0}");
  PressButton();
  EXPECT_EQ(cleared, 2);
  EXPECT_EQ(refreshed, 1);
}

TEST_F(IdentityTest, CodeFieldVisibility) {
  Registered(0);
  struct Case {
    Identity::PreRegistration pre;
    bool earned;
    bool visible;
  };
  const Case cases[] = {
      {{"", 0}, false, false}, {{"X", 0}, false, false}, {{"", 5}, false, false},
      {{"X", 5}, false, true}, {{"X", 5}, true, false},
  };
  for (const Case& c : cases) {
    pre_ = c.pre;
    if (c.earned) dm_->SetYoyakuEarned(); else dm_->ResetYoyakuEarned();
    EXPECT_EQ(id_->IsCodeAreaVisible(), c.visible) << c.pre.code << " " << c.pre.value << " " << c.earned;
  }
}

TEST_F(IdentityTest, BlockCheckBlocksOnlyOnAKnownNotice) {
  const std::string uid = Registered();
  ASSERT_TRUE(server::AdminSetBlock(server_->db(), std::stoll(uid), "You are blocked."));
  id_->CheckBlack();
  EXPECT_EQ(id_->state().FlagBlack, Identity::kBlackUnknown);
  EXPECT_FALSE(id_->CheckBlackAndHideDialog({}));  // unknown does not block
  ASSERT_TRUE(Frames([&] { return id_->blackRepliesSeen == 1; }));
  EXPECT_EQ(id_->state().FlagBlack, Identity::kBlackYes);
  bool closed = false;
  EXPECT_TRUE(id_->CheckBlackAndHideDialog([&] { closed = true; }));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "You are blocked.");
  PressButton();
  EXPECT_TRUE(closed);

  ASSERT_TRUE(server::AdminSetBlock(server_->db(), std::stoll(uid), ""));
  id_->CheckBlack();
  ASSERT_TRUE(Frames([&] { return id_->blackRepliesSeen == 2; }));
  EXPECT_EQ(id_->state().FlagBlack, Identity::kBlackNo);
  EXPECT_FALSE(id_->CheckBlackAndHideDialog({}));

  // A refused request (an id the server does not know) leaves the state unknown.
  dm_->SetUserID("999999");
  id_->CheckBlack();
  ASSERT_TRUE(Frames([&] { return id_->blackRepliesSeen == 3; }));
  EXPECT_EQ(id_->state().FlagBlack, Identity::kBlackUnknown);
  EXPECT_FALSE(id_->CheckBlackAndHideDialog({}));
}

TEST_F(IdentityTest, LivenessProbe) {
  auto alive = Run([&](auto cb) { id_->CheckAliveServer(cb); });
  ASSERT_TRUE(alive.hasReply);
  EXPECT_TRUE(Identity::IsServerAliveReply(&alive.reply, "12"));
  EXPECT_FALSE(Identity::IsServerAliveReply(&alive.reply, ""));
  EXPECT_FALSE(Identity::IsServerAliveReply(nullptr, "12"));
  dm_->SetAppSVURL("http://127.0.0.1:1/kelvo/api/");
  auto down = Run([&](auto cb) { id_->CheckAliveServer(cb); });
  EXPECT_FALSE(down.hasReply);
}

}  // namespace
}  // namespace kelvo
