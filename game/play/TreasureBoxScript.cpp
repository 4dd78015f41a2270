/*
 * Opens the box once, at the first contact whose object is tagged as a ball, whether it arrives as
 * a collision or as a trigger. Open turns the lid at once and leaves the effect's rise and the
 * callback to delayed calls. Those calls hold references that are checked again when they run, so
 * a box or effect that is gone by then is passed over.
 */
#include "game/play/TreasureBoxScript.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Collider.h"
#include "engine/tween/Tween.h"
#include "game/play/GameController.h"
#include "game/play/HoleServices.h"

#include <nlohmann/json.hpp>

namespace kelvo {

bool TreasureBoxScript::IsBall(const engine::GameObject* g) { return g && g->tag == "ball"; }

void TreasureBoxScript::OnCollisionEnter(const engine::Collision& c) {
  // The collider that was hit may sit on a child without the tag, so the object that carries the
  // rigidbody is tested too.
  const engine::GameObject* body = c.rigidbody ? c.rigidbody->gameObject() : nullptr;
  if (IsBall(c.gameObject) || IsBall(body)) Open();
}

void TreasureBoxScript::OnTriggerEnter(engine::Collider* other) {
  if (other && IsBall(other->gameObject())) Open();
}

float TreasureBoxScript::LidTurnDegrees() const {
  // The lid's pieces lie on one side of the hinge: a turn about local left lifts a lid that
  // reaches forward (+Z), a turn about local right one that reaches backward.
  engine::GameObject* top = objTop.Get();
  // A lid without child pieces keeps this 1 and turns by -110. Otherwise the pieces' z values are
  // summed: 0.4 and -0.1 give 0.3, also -110, while a negative sum gives +110.
  float reach = 1.0f;
  if (top && top->transform()->childCount() > 0) {
    reach = 0.0f;
    for (int i = 0; i < top->transform()->childCount(); ++i) reach += top->transform()->GetChild(i)->localPosition().z;
  }
  return reach >= 0.0f ? -kLidDegrees : kLidDegrees;
}

void TreasureBoxScript::Open() {
  if (flagBallHit) return;
  // Set before anything starts, so further contacts while the lid is still moving return above.
  flagBallHit = true;
  if (engine::GameObject* top = objTop.Get()) {
    glm::vec3 e = top->transform()->localEulerAngles();
    // Brings the angle to the signed form before the turn is added: 350 becomes -10, and a turn of
    // -110 then ends at -120.
    if (e.x > 180.0f) e.x -= 360.0f;
    e.x += LidTurnDegrees();
    engine::Tweens::RotateLocal(top->transform(), e, kLidSeconds);
  }
  PlaySE("TreasureBoxOpen");
  engine::Ref<TreasureBoxScript> self(this);
  if (engine::GameObject* fx = psStarBall.Get()) {
    fx->SetActive(true);
    const glm::vec3 from = fx->transform()->localPosition();
    const glm::vec3 to = from + glm::vec3(0.0f, riseDistance, 0.0f);
    engine::Ref<engine::GameObject> fxRef(fx);
    Invoke(kRiseDelay, [self, fxRef, to] {
      if (TreasureBoxScript* box = self.Get()) box->PlaySE("TreasureParticle");
      if (engine::GameObject* f = fxRef.Get()) engine::Tweens::MoveLocal(f->transform(), to, kRiseSeconds);
    });
  }
  Invoke(kCallbackFirst, [self] {
    TreasureBoxScript* box = self.Get();
    if (!box) return;
    box->Invoke(kCallbackSecond, [self] {
      TreasureBoxScript* b = self.Get();
      if (b && b->callbackOpen) {
        // The copy keeps the function alive while it runs, even if it replaces callbackOpen or
        // destroys the box.
        auto cb = b->callbackOpen;
        cb();
      }
    });
  });
}

void TreasureBoxScript::PlaySE(const std::string& name) {
  hole_app::PlaySE(name);
  if (GameController* gc = GameController::Current()) gc->events.sound.Emit(name);  // the hole's observers hear it
}

void RegisterTreasureBoxScript() {
  engine::ComponentRegistry::Register("TreasureBoxScript", [](engine::GameObject& g, const nlohmann::json& f) {
    auto* c = g.AddComponent<TreasureBoxScript>();
    auto ref = [&](const char* key) -> engine::GameObject* {
      auto it = f.find(key);
      // A key that is absent or not a string gives null, and Open then skips the lid or the
      // effect.
      return it != f.end() && it->is_string() ? engine::Prefabs::ResolveReference(g, it->get<std::string>()) : nullptr;
    };
    c->objTop = ref("objTop");
    c->psStarBall = ref("psStarBall");
    if (auto it = f.find("riseDistance"); it != f.end() && it->is_number()) c->riseDistance = it->get<float>();
    return c;
  });
}

}  // namespace kelvo
