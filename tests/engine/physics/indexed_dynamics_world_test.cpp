#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/physics/internal/indexed_dynamics_world.h"

namespace engine::physics_internal {
namespace {

constexpr float kStep = 0.02f;  // s

// A scene of back-end objects set up as the physics world sets up its own (static objects
// asleep, bodies never), stepped in a plain back-end world or in IndexedDynamicsWorld.
template <class World>
class Scene {
public:
    Scene() : dispatcher_(&configuration_), world_(&dispatcher_, &broadphase_, &solver_, &configuration_) {
        world_.setGravity(btVector3(0, -9.81f, 0));
        world_.setForceUpdateAllAabbs(false);
        AddStatic({0, -0.5f, 0}, {50, 0.5f, 50}, false);  // the ground
        for (int i = 0; i < 12; ++i) AddStatic({-12.0f + 0.75f * static_cast<float>(i), 1, 0}, {0.5f, 1, 3}, true);  // triggers on the pusher's way in
        for (int i = 0; i < 4; ++i) AddStatic({30, 1, 30.0f + 3.0f * static_cast<float>(i)}, {1, 1, 1}, false);  // out of the way, removed later
        for (int i = 0; i < 3; ++i) AddBody({0, 0.5f + 1.01f * static_cast<float>(i), 0}, 10);
        pusher_ = AddBody({-6, 0.5f, 0.2f}, 0);
        follower_ = std::make_unique<btCollisionObject>();
        follower_->setCollisionShape(Box({0.3f, 0.3f, 0.3f}));
        follower_->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        world_.addCollisionObject(follower_.get(), 1, -1);
        follower_->forceActivationState(DISABLE_DEACTIVATION);
    }
    ~Scene() {
        for (int i = world_.getNumCollisionObjects() - 1; i >= 0; --i) world_.removeCollisionObject(world_.getCollisionObjectArray()[i]);
    }

    // Body poses and velocities and the broadphase's pairs after each step.
    std::vector<float> Run(int steps) {
        std::vector<float> trace;
        for (int step = 0; step < steps; ++step) {
            btTransform push = pusher_->getWorldTransform();
            push.setOrigin(push.getOrigin() + btVector3(0.1f, 0, 0));
            pusher_->getMotionState()->setWorldTransform(push);
            pusher_->setWorldTransform(push);
            follower_->setWorldTransform(push);
            // Objects come and go during a race: the world's list of objects is reordered,
            // and the broadphase's tree of static leaves gains and loses some (a new one
            // joins it a step or two after it is made, in the bodies' way here).
            if (step == 30) world_.removeCollisionObject(statics_[3].get());
            if (step == 50) AddStatic({3, 0.25f, 0}, {0.25f, 0.25f, 2}, false);
            if (step == 51 || step == 52) world_.removeCollisionObject(statics_[static_cast<std::size_t>(step - 38)].get());
            // Static objects are moved too: a trigger near the pusher, one into the bodies'
            // way, and, from when the broadphase has taken that one back into its static
            // tree, another one far away at every step (the tree keeps its number of leaves).
            if (step == 40) Move(*statics_[8], {-1.5f, 1, 0});
            if (step == 60) Move(*statics_[15], {3.3f, 1, 0});
            if (step >= 62) Move(*statics_[16], {30, 1, 0.1f * static_cast<float>(step)});
            world_.stepSimulation(kStep, 0, kStep);
            const btBroadphasePairArray& pairs = world_.getPairCache()->getOverlappingPairArray();
            trace.push_back(static_cast<float>(pairs.size()));
            for (int i = 0; i < pairs.size(); ++i) {
                trace.push_back(static_cast<float>(pairs[i].m_pProxy0->getUid()));
                trace.push_back(static_cast<float>(pairs[i].m_pProxy1->getUid()));
            }
            for (const auto& body : bodies_) {
                const btTransform& t = body->getWorldTransform();
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 3; ++c) trace.push_back(t.getBasis()[r][c]);
                for (int a = 0; a < 3; ++a) trace.push_back(t.getOrigin()[a]);
                for (int a = 0; a < 3; ++a) trace.push_back(body->getLinearVelocity()[a]);
                for (int a = 0; a < 3; ++a) trace.push_back(body->getAngularVelocity()[a]);
            }
        }
        return trace;
    }

    float BottomBoxX() const { return bodies_[0]->getWorldTransform().getOrigin().x(); }

private:
    btCollisionShape* Box(btVector3 half) { return shapes_.emplace_back(std::make_unique<btBoxShape>(half)).get(); }

    void AddStatic(btVector3 position, btVector3 half, bool trigger) {
        auto& object = statics_.emplace_back(std::make_unique<btCollisionObject>());
        object->setCollisionShape(Box(half));
        object->setWorldTransform(btTransform(btQuaternion::getIdentity(), position));
        object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        world_.addCollisionObject(object.get(), 1, -1);
        object->forceActivationState(ISLAND_SLEEPING);
    }

    void Move(btCollisionObject& object, btVector3 position) {
        object.setWorldTransform(btTransform(btQuaternion::getIdentity(), position));
        world_.updateSingleAabb(&object);
    }

    btRigidBody* AddBody(btVector3 position, float mass) {
        btCollisionShape* shape = Box({0.5f, 0.5f, 0.5f});
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        auto& motion = motions_.emplace_back(std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), position)));
        auto& body = bodies_.emplace_back(std::make_unique<btRigidBody>(mass, motion.get(), shape, inertia));
        if (mass == 0) body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        world_.addRigidBody(body.get(), 1, -1);
        body->forceActivationState(DISABLE_DEACTIVATION);
        return body.get();
    }

    btDefaultCollisionConfiguration configuration_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    World world_;
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btCollisionObject>> statics_;
    std::vector<std::unique_ptr<btMotionState>> motions_;
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
    btRigidBody* pusher_ = nullptr;
    std::unique_ptr<btCollisionObject> follower_;
};

TEST(IndexedDynamicsWorld, StepsBitForBitLikeThePlainBackEndWorld) {
    Scene<btDiscreteDynamicsWorld> plainScene;
    Scene<IndexedDynamicsWorld> indexedScene;
    const std::vector<float> plain = plainScene.Run(120);
    const std::vector<float> indexed = indexedScene.Run(120);
    ASSERT_EQ(plain.size(), indexed.size());
    EXPECT_EQ(std::memcmp(plain.data(), indexed.data(), plain.size() * sizeof(float)), 0);
    // The pusher went into the stack: contacts, islands and kinematic motion all took part.
    EXPECT_GT(plainScene.BottomBoxX(), 0.5f);
}

}  // namespace
}  // namespace engine::physics_internal
