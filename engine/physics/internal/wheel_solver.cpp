#include "engine/physics/internal/wheel_solver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <type_traits>

#include "engine/core/game_object.h"
#include "engine/math/arc_tangent.h"
#include "engine/math/float4.h"
#include "engine/math/mathf.h"
#include "engine/math/rotation.h"
#include "engine/math/vector_math.h"
#include "engine/physics/internal/bullet_math.h"
#include "engine/physics/internal/friction_curve_lanes.h"
#include "engine/physics/internal/physics_world_impl.h"
#include "engine/physics/internal/ray_queries.h"
#include "engine/physics/internal/wheel_state.h"
#include "engine/physics/wheel_collider.h"

namespace engine::physics_internal {
namespace {

constexpr float kSubStep = 0.0025f;       // s: the spin and tyre equations are stiff
constexpr float kRayLead = 0.01f;         // m: the ray starts this far above the wheel top
constexpr float kSlipFloor = 0.1f;        // m/s: keeps forward slip finite at standstill
constexpr float kSideSlipFloor = 1.0f;    // m/s: below this, sideways slip reads the sideways speed
constexpr float kGripSpeed = 0.3f;        // m/s: below this the tyre holds its ground point
constexpr float kGripCorrection = 0.1f;   // share of a held point's drift taken back per step
constexpr float kGripReach = 0.2f;        // m: a held point further away than this is let go
constexpr float kMinRadius = 0.01f;       // m
constexpr float kMinInertia = 1e-4f;      // kg·m²
constexpr float kMinShare = 1.0f;         // kg: the least mass a tyre is taken to move
constexpr float kMinPeakSlip = 1e-3f;     // a curve's extremum slip is taken as at least this
constexpr int kPowerIterations = 12;      // enough for the few wheels of a vehicle
// Eigenvalue the wheels' forces may reach together: below 2, with room for the springs.
constexpr float kStabilityBudget = 1.5f;

float SignOf(float v) { return v < 0 ? -1.0f : 1.0f; }

float Radius(const WheelCollider& w) { return std::max(w.radius, kMinRadius); }
float Inertia(const WheelCollider& w) { return std::max(0.5f * w.mass * Radius(w) * Radius(w), kMinInertia); }

int SubSteps(float dt) { return std::max(1, static_cast<int>(std::lround(dt / kSubStep))); }

// A wheel's spin over one sub-step of length h. The terms are the wheel's own over the
// whole step: worked out once, not in every sub-step.
struct Spinner {
    float h;        // s
    float radius;   // m
    float inertia;  // kg·m²
    float motor;    // N·m
    float brake;    // rad/s the brake takes off per sub-step
    float damping;  // the implicit damping's divisor

    Spinner(const WheelCollider& w, float h)
        : h(h), radius(Radius(w)), inertia(Inertia(w)), motor(w.motorTorque),
          brake(h * std::max(w.brakeTorque, 0.0f) / inertia), damping(1 + h * std::max(w.wheelDampingRate, 0.0f) / inertia) {}

    // Motor against tyre, then the brake (which never reverses the wheel), then implicit
    // damping.
    float operator()(float omega, float tyreForce) const {
        omega += h * (motor - tyreForce * radius) / inertia;
        if (std::fabs(omega) <= brake) omega = 0;
        else omega -= SignOf(omega) * brake;
        return omega / damping;
    }
};

// Ray and suspension: fills c, false in the air.
bool Probe(PhysicsWorldImpl& world, BodyRecord& body, WheelCollider& w, float dt, WheelContact& c) {
    WheelState& st = *c.state;
    const Transform& t = w.transform();
    const Quat rotation = t.rotation();
    const Vec3 up = rotation * kVecUp;
    const float radius = Radius(w);
    const float travel = std::max(w.suspensionDistance, 0.0f);
    const float length = kRayLead + 2 * radius + travel;
    const Vec3 from = t.TransformPoint(w.center) + up * (radius + kRayLead);
    RayFilter filter;
    filter.layerMask = world.collisionMatrix()[static_cast<std::size_t>(w.gameObject().layer())];
    filter.ignoreBody = &body;
    RayHit ray;
    if (!CastRay(world.dynamics(), ToBt(from), ToBt(from - up * length), filter, ray)) return false;

    c.point = ToVec(ray.point);
    c.normal = ToVec(ray.normal);
    c.extension = std::clamp(ray.fraction * length - kRayLead - 2 * radius, 0.0f, travel);
    c.compression = travel - c.extension;
    c.ground = ray.collider->owner;
    st.ground = Handle<Collider>(ray.collider->collider);
    Vec3 velocity = PhysicsWorldImpl::PointVelocity(*body.body, c.point);
    if (c.ground != nullptr) velocity -= PhysicsWorldImpl::PointVelocity(*c.ground->body, c.point);

    c.compressionSpeed = st.hasHistory ? (c.compression - st.compression) / dt : -Dot(velocity, up);
    c.up = up;

    const Quat steered = rotation * AngleAxis(w.steerAngle, kVecUp);
    c.forward = Normalized(ProjectOnPlane(steered * kVecForward, c.normal));
    c.right = Cross(c.normal, c.forward);
    c.vL = Dot(velocity, c.forward);
    c.vS = Dot(velocity, c.right);
    return true;
}

// How strongly a set of explicit contact forces answers itself within one step: the
// largest eigenvalue of dt·G½ K G½, with K the coupling of the contacts' velocities to
// impulses at the contacts (through the body's mass and inverse inertia) and G the
// forces' gains (N·s/m). Above 2 the forces overshoot more each step than they remove.
struct Dof {
    Vec3 arm, turn, dir;
    float rootGain;
};

// One iteration's estimate from the length of A·x: false, and an estimate of 0 from then
// on, once the product has vanished.
inline bool TakeNorm(float norm, float& lambda, bool& vanished) {
    if (norm <= 0) {
        lambda = 0;
        vanished = true;
        return false;
    }
    lambda = norm;
    return true;
}

// The power iteration on a symmetric n × n matrix a, from the unit vector along the
// diagonal, one iteration a Step (kPowerIterations of them make the estimate); lambda is
// the estimate so far, 0 once A·x has vanished. A·x is summed column by column (a column
// is a row, a being symmetric), so each entry adds its terms in the order a row-by-row
// sum would, rounding alike. Size is int, or std::integral_constant for n = 2 (a
// two-wheeler's suspension), so that the compiler knows the loops' lengths; 4 and 8 take
// the four-lane version below.
template <class Size>
struct PowerIteration {
    const float* a = nullptr;
    Size n{};
    float* x = nullptr;
    float* y = nullptr;
    float lambda = 0;
    bool vanished = false;

    PowerIteration() = default;
    PowerIteration(const float* a, Size n, float* x, float* y) : a(a), n(n), x(x), y(y) {
        for (int i = 0; i < n; ++i) x[i] = 1.0f / std::sqrt(static_cast<float>(n));
    }

    void Step() {
        if (vanished) return;
        for (int i = 0; i < n; ++i) y[i] = 0;
        for (int j = 0; j < n; ++j) {
            const float xj = x[j];
            const float* column = a + j * n;
            for (int i = 0; i < n; ++i) y[i] += column[i] * xj;
        }
        float norm = 0;
        for (int i = 0; i < n; ++i) norm += y[i] * y[i];
        norm = std::sqrt(norm);
        if (!TakeNorm(norm, lambda, vanished)) return;
        for (int i = 0; i < n; ++i) x[i] = y[i] / norm;
    }
};

// The same iteration for n a multiple of 4, four entries of y at a time: every entry
// still adds its terms one by one in the same order, and the norm sums the squares in
// index order, so the result is the scalar loop's to the bit.
using Lanes = float __attribute__((vector_size(16)));

template <int N>
struct PowerIterationInLanes {
    static_assert(N % 4 == 0);
    static constexpr int kVectors = N / 4;
    Lanes column[N][kVectors];
    Lanes x[kVectors];
    float lambda = 0;
    bool vanished = false;

    PowerIterationInLanes() = default;
    explicit PowerIterationInLanes(const float* a) { Start(a); }

    void Start(const float* a) {
        lambda = 0;
        vanished = false;
        for (int j = 0; j < N; ++j)
            for (int k = 0; k < kVectors; ++k) std::memcpy(&column[j][k], a + j * N + 4 * k, sizeof(Lanes));
        const float start = 1.0f / std::sqrt(static_cast<float>(N));
        for (Lanes& v : x) v = Lanes{start, start, start, start};
    }

    void Step() {
        if (vanished) return;
        Lanes y[kVectors];
        for (Lanes& v : y) v = Lanes{0, 0, 0, 0};
#pragma GCC unroll 8
        for (int j = 0; j < N; ++j) {
            const float xj = x[j / 4][j % 4];
            for (int k = 0; k < kVectors; ++k) y[k] += column[j][k] * xj;
        }
        float norm = 0;
        for (const Lanes& v : y) {
            const Lanes squares = v * v;
            norm += squares[0];
            norm += squares[1];
            norm += squares[2];
            norm += squares[3];
        }
        norm = std::sqrt(norm);
        if (!TakeNorm(norm, lambda, vanished)) return;
        for (int k = 0; k < kVectors; ++k) x[k] = y[k] / norm;
    }
};

// The estimate of one iteration on its own.
template <class Iteration>
float Estimate(Iteration&& iteration) {
    for (int it = 0; it < kPowerIterations; ++it) iteration.Step();
    return iteration.lambda;
}

// Entry (i, j) of the coupling matrix, j >= i; (j, i) is the same value, not
// recomputed (the swapped products would round differently).
float Coupling(const Dof& i, const Dof& j, float inverseMass, float dt) {
    return dt * i.rootGain * j.rootGain * (Dot(i.dir, j.dir) * inverseMass + Dot(i.arm, j.turn));
}

// The coupling matrix for n a multiple of 4, a row four entries at a time: each entry
// is the products and sums of Coupling in the same order, so the same to the bit.
template <int N>
void CouplingInLanes(const Dof* dofs, float inverseMass, float dt, float* a) {
    static_assert(N % 4 == 0);
    constexpr int kVectors = N / 4;
    Lanes dirX[kVectors], dirY[kVectors], dirZ[kVectors], turnX[kVectors], turnY[kVectors], turnZ[kVectors],
        gain[kVectors];
    for (int j = 0; j < N; ++j) {
        const Dof& d = dofs[j];
        const int k = j / 4, lane = j % 4;
        dirX[k][lane] = d.dir.x, dirY[k][lane] = d.dir.y, dirZ[k][lane] = d.dir.z;
        turnX[k][lane] = d.turn.x, turnY[k][lane] = d.turn.y, turnZ[k][lane] = d.turn.z;
        gain[k][lane] = d.rootGain;
    }
    for (int i = 0; i < N; ++i) {
        const Dof& d = dofs[i];
        const float scale = dt * d.rootGain;
        float* row = a + i * N;
        for (int k = 0; k < kVectors; ++k) {
            const Lanes dirs = d.dir.x * dirX[k] + d.dir.y * dirY[k] + d.dir.z * dirZ[k];
            const Lanes arms = d.arm.x * turnX[k] + d.arm.y * turnY[k] + d.arm.z * turnZ[k];
            const Lanes v = scale * gain[k] * (dirs * inverseMass + arms);
            std::memcpy(row + 4 * k, &v, sizeof(Lanes));
        }
        for (int j = 0; j < i; ++j) row[j] = a[j * N + i];
    }
}

// The coupling matrix of n contact directions, entry by entry.
void CouplingMatrix(const Dof* dofs, int n, float inverseMass, float dt, float* a) {
    for (int i = 0; i < n; ++i)
        for (int j = i; j < n; ++j) a[i * n + j] = a[j * n + i] = Coupling(dofs[i], dofs[j], inverseMass, dt);
}

float LargestEigenvalue(float inverseMass, const Dof* dofs, int n, float dt, WheelScratch& scratch) {
    if (n == 0) return 0;
    std::vector<float>& a = scratch.coupling;
    a.resize(static_cast<std::size_t>(n * n));
    if (n == 4) {
        CouplingInLanes<4>(dofs, inverseMass, dt, a.data());
        return Estimate(PowerIterationInLanes<4>(a.data()));
    }
    if (n == 8) {
        CouplingInLanes<8>(dofs, inverseMass, dt, a.data());
        return Estimate(PowerIterationInLanes<8>(a.data()));
    }
    CouplingMatrix(dofs, n, inverseMass, dt, a.data());
    scratch.vector.resize(static_cast<std::size_t>(n));
    scratch.product.resize(static_cast<std::size_t>(n));
    return Estimate(PowerIteration(a.data(), n, scratch.vector.data(), scratch.product.data()));
}

// Stability estimates of many bodies run together, iteration by iteration: each
// estimate's iterations wait on one another, different bodies' and sets' do not, so the
// processor overlaps them. The usual sizes (2, 4 and 8 directions: the suspension and
// tyres of two-wheelers and cars) queue here, kept on the stack; others, and any beyond
// a queue's capacity, are estimated on their own at once, to the same result.
template <class Iteration>
struct EstimateQueue {
    static constexpr int kCapacity = 8;
    Iteration runs[kCapacity];
    float* results[kCapacity];
    int count = 0;

    bool Full() const { return count == kCapacity; }
    Iteration& Add(float* result) {
        results[count] = result;
        return runs[count++];
    }
    void Step() {
        for (int i = 0; i < count; ++i) runs[i].Step();
    }
    void Finish() {
        for (int i = 0; i < count; ++i) *results[i] = runs[i].lambda;
    }
};

class StabilityEstimates {
public:
    // The largest eigenvalue of the coupling of n contact directions, into *result once
    // Run has run (or at once).
    void Add(float inverseMass, const Dof* dofs, int n, float dt, WheelScratch& scratch, float* result) {
        if (n == 8 && !eights_.Full()) {
            float a[64];
            CouplingInLanes<8>(dofs, inverseMass, dt, a);
            eights_.Add(result).Start(a);
        } else if (n == 4 && !fours_.Full()) {
            float a[16];
            CouplingInLanes<4>(dofs, inverseMass, dt, a);
            fours_.Add(result).Start(a);
        } else if (n == 2 && !twos_.Full()) {
            float* store = twoStore_[twos_.count];  // the matrix, then x and y
            CouplingMatrix(dofs, 2, inverseMass, dt, store);
            twos_.Add(result) = PowerIteration(store, std::integral_constant<int, 2>{}, store + 4, store + 6);
        } else {
            *result = LargestEigenvalue(inverseMass, dofs, n, dt, scratch);
        }
    }

    void Run() {
        for (int it = 0; it < kPowerIterations; ++it) {
            eights_.Step();
            fours_.Step();
            twos_.Step();
        }
        eights_.Finish();
        fours_.Finish();
        twos_.Finish();
    }

private:
    EstimateQueue<PowerIterationInLanes<8>> eights_;
    EstimateQueue<PowerIterationInLanes<4>> fours_;
    EstimateQueue<PowerIteration<std::integral_constant<int, 2>>> twos_;
    float twoStore_[EstimateQueue<PowerIteration<std::integral_constant<int, 2>>>::kCapacity][8];
};

// A body's contact directions for the stability estimates: along the suspension (gain:
// the damper) and along each tyre's rolling and sideways direction (gain: its share of
// the mass per step).
void AddStabilityEstimates(const btRigidBody& body, std::span<const WheelContact> contacts, float dt,
                           WheelScratch& scratch, StabilityEstimates& estimates, float* verticalResult,
                           float* horizontalResult) {
    constexpr int kMaxDofs = 16;
    Dof vertical[kMaxDofs];
    Dof horizontal[kMaxDofs];
    int nv = 0;
    int nh = 0;
    const Vec3 centre = ToVec(body.getWorldTransform().getOrigin());
    const btMatrix3x3& inverseInertia = body.getInvInertiaTensorWorld();
    auto rootOf = [](float gain) { return std::sqrt(std::max(gain, 0.0f)); };
    auto dof = [&](const WheelContact& c, Vec3 dir, float rootGain) {
        const Vec3 arm = Cross(c.point - centre, dir);
        return Dof{arm, ToVec(inverseInertia * ToBt(arm)), dir, rootGain};
    };
    for (const WheelContact& c : contacts) {
        if (!c.grounded) continue;
        if (nv < kMaxDofs) vertical[nv++] = dof(c, c.up, rootOf(c.wheel->suspensionSpring.damper));
        if (nh + 2 <= kMaxDofs) {
            // Both directions of a tyre have the same gain: one square root serves them.
            const float tyreRoot = rootOf(std::max(c.state->sprungMass, kMinShare) / dt);
            horizontal[nh++] = dof(c, c.forward, tyreRoot);
            horizontal[nh++] = dof(c, c.right, tyreRoot);
        }
    }
    const float inverseMass = body.getInvMass();
    estimates.Add(inverseMass, vertical, nv, dt, scratch, verticalResult);
    estimates.Add(inverseMass, horizontal, nh, dt, scratch, horizontalResult);
}

// Scales for the dampers and for the tyres' mass shares that keep the wheels' forces
// stable together: the dampers keep their gain unless they alone overshoot, the
// tyres get what is left of the budget (the eigenvalue of a sum is at most the sum).
void StableScales(float lv, float lh, float& damperScale, float& tyreScale) {
    damperScale = lv > 1 ? 1 / lv : 1;
    const float left = kStabilityBudget - damperScale * lv;
    tyreScale = lh > left ? left / lh : 1;
}

}  // namespace

// One tyre's contact patch through the sub-steps of a step: what stays fixed over the
// step, and the slip velocities, spin and summed forces that the sub-steps carry on.
struct TyrePatch {
    WheelContact* contact;
    const WheelFrictionCurve* forwardFriction;
    const WheelFrictionCurve* sidewaysFriction;
    Spinner spin;
    float kappaPeak, alphaPeak;  // the curves' extremum slips, at least kMinPeakSlip
    float load;     // N
    float share;    // kg the tyre moves
    float longCap;  // N per m/s of rolling slip
    float sideCap;  // N per m/s of sideways slip
    bool holdRoll, holdSide;
    float vL, vS;   // m/s
    float omega;    // rad/s
    float kappa = 0, alpha = 0;
    float sumX = 0, sumY = 0;    // N, summed over the sub-steps
    float heldX = 0, heldY = 0;  // N, the force of a held direction
};

WheelScratch::WheelScratch() = default;
WheelScratch::~WheelScratch() = default;

namespace {

// The part of a step before the sub-steps: the low-speed grip decides which directions
// the tyre holds, and a held direction's force is taken here.
TyrePatch StartTyre(WheelContact& c, float share, float dt, int steps) {
    WheelCollider& w = *c.wheel;
    WheelState& st = *c.state;
    const float h = dt / static_cast<float>(steps);
    const Spinner spin(w, h);
    const float radius = spin.radius;
    const float inertia = spin.inertia;
    const WheelFrictionCurve& fwd = w.forwardFriction;
    const WheelFrictionCurve& side = w.sidewaysFriction;
    const float longCap = 1.0f / (h * (1.0f / share + radius * radius / inertia));
    const float sideCap = share / h;
    const float vL = c.vL;
    const float vS = c.vS;
    float fx = 0;
    float fy = 0;

    // Low-speed grip.
    const bool slow = std::fabs(vL) < kGripSpeed && std::fabs(vS) < kGripSpeed && std::fabs(st.omega * radius) < kGripSpeed;
    bool holdRoll = slow && w.brakeTorque > std::fabs(w.motorTorque);
    bool holdSide = slow;
    Vec3 drift(0);
    if ((holdRoll || holdSide) && c.ground == nullptr) {
        if (!st.anchored || Distance(st.anchor, c.point) > kGripReach) st.anchor = c.point;
        st.anchored = true;
        drift = c.point - st.anchor;
    } else {
        st.anchored = false;
    }
    const float gain = kGripCorrection / (dt * dt);
    if (holdRoll) {
        fx = -share * (vL / dt + gain * Dot(drift, c.forward));
        if (std::fabs(fx) > fwd.extremumValue * fwd.stiffness * c.load) holdRoll = false;
    }
    if (holdSide) {
        fy = -share * (vS / dt + gain * Dot(drift, c.right));
        if (std::fabs(fy) > side.extremumValue * side.stiffness * c.load) holdSide = false;
    }
    // A rolling tyre only holds its line, not its place along it.
    if (st.anchored && !holdRoll) st.anchor += c.forward * Dot(drift, c.forward);
    if (!holdRoll && !holdSide) st.anchored = false;
    const float kappaPeak = std::max(fwd.extremumSlip, kMinPeakSlip);
    const float alphaPeak = std::max(side.extremumSlip, kMinPeakSlip);
    TyrePatch p{&c, &fwd, &side, spin, kappaPeak, alphaPeak, c.load, share, longCap, sideCap, holdRoll, holdSide,
                vL, vS, st.omega};
    p.heldX = fx;
    p.heldY = fy;
    return p;
}

// Four tyre patches side by side, one a lane, through the sub-steps: the sub-step's
// arithmetic with its branches as selects, so each lane gets the bits one tyre alone
// would. A body's wheels do not depend on one another within a step.
//
// Combined slip: one contact patch has one grip to share between rolling and sideways
// slip. Each slip is measured against its own curve's extremum; their combined length
// picks the point on each curve, and each direction takes the part of it that its slip
// has of the combined slip. With one slip zero each curve reads as it is; a locked or
// spinning wheel (forward slip far past its extremum) keeps little sideways grip, and
// the whole force then lies against the slip, as on a sliding patch.
struct TyreLanes {
    Float4 h, radius, inertia, motor, brake, damping;  // the spin's terms, as in Spinner
    Float4 kappaPeak, alphaPeak, load, share, longCap, sideCap;
    FrictionCurveLanes forward, sideways;
    Int4 rolls, slides;  // the lanes whose tyre works along that direction (not held)
    Float4 vL, vS, omega, kappa, alpha, sumX, sumY;

    void Load(int lane, const TyrePatch& p) {
        h[lane] = p.spin.h, radius[lane] = p.spin.radius, inertia[lane] = p.spin.inertia;
        motor[lane] = p.spin.motor, brake[lane] = p.spin.brake, damping[lane] = p.spin.damping;
        kappaPeak[lane] = p.kappaPeak, alphaPeak[lane] = p.alphaPeak, load[lane] = p.load, share[lane] = p.share;
        longCap[lane] = p.longCap, sideCap[lane] = p.sideCap;
        forward.Set(lane, *p.forwardFriction);
        sideways.Set(lane, *p.sidewaysFriction);
        rolls[lane] = p.holdRoll ? 0 : -1;
        slides[lane] = p.holdSide ? 0 : -1;
        vL[lane] = p.vL, vS[lane] = p.vS, omega[lane] = p.omega;
        kappa[lane] = p.kappa, alpha[lane] = p.alpha, sumX[lane] = p.sumX, sumY[lane] = p.sumY;
    }

    void Store(int lane, TyrePatch& p) const {
        p.omega = omega[lane], p.kappa = kappa[lane], p.alpha = alpha[lane], p.sumX = sumX[lane], p.sumY = sumY[lane];
    }

    // Spinner's step: motor against tyre, the brake (never reversing), implicit damping.
    Float4 Spin(Float4 w, Float4 tyreForce) const {
        w += h * (motor - tyreForce * radius) / inertia;
        w = Select(Abs(w) <= brake, Splat(0.0f), w - Select(w < 0, Splat(-1.0f), Splat(1.0f)) * brake);
        return w / damping;
    }

    void SubStep() {
        const Float4 zero = Splat(0.0f);
        const Float4 wr = omega * radius;
        const Float4 slipSpeed = wr - vL;
        const Float4 rolling = Abs(vL);
        kappa = Select(rolls, slipSpeed / Max(Max(rolling, Abs(wr)), Splat(kSlipFloor)), kappa);
        alpha = Select(slides, Mathf::Atan2(vS, Max(rolling, Splat(kSideSlipFloor))), alpha);

        // The grip of each direction per unit of load; a held direction takes no share
        // of the patch's grip from the other.
        const Float4 absKappa = Abs(Select(rolls, kappa, zero));
        const Float4 absAlpha = Abs(Select(slides, alpha, zero));
        const Float4 sx = absKappa / kappaPeak;
        const Float4 sy = absAlpha / alphaPeak;
        const Float4 combined = Mathf::Hypot(sx, sy);
        const Int4 noSide = sy == 0;
        const Int4 noRoll = sx == 0;
        const Int4 none = combined <= 0;
        // One slip alone reads its curve exactly, not through a rounded quotient.
        const Float4 f = forward.Evaluate(Select(noSide, absKappa, combined * kappaPeak));
        const Float4 s = sideways.Evaluate(Select(noRoll, absAlpha, combined * alphaPeak));
        const Float4 gripX = Select(none, zero, Select(noSide, f, Select(noRoll, zero, f * sx / combined)));
        const Float4 gripY = Select(none, zero, Select(noSide, zero, Select(noRoll, s, s * sy / combined)));

        const Float4 capX = Abs(slipSpeed) * longCap;
        const Float4 tyreX = Clamp(CopySign(gripX * load, kappa), -capX, capX);
        omega = Select(rolls, Spin(omega, tyreX), omega);
        vL = Select(rolls, vL + tyreX * h / share, vL);
        sumX = Select(rolls, sumX + tyreX, sumX);

        const Float4 capY = Abs(vS) * sideCap;
        const Float4 tyreY = Clamp(-CopySign(gripY * load, alpha), -capY, capY);
        vS = Select(slides, vS + tyreY * h / share, vS);
        sumY = Select(slides, sumY + tyreY, sumY);
    }
};

// The part after the sub-steps: the spin kept, the slips read out; returns the force on
// the body at the contact point.
Vec3 FinishTyre(const TyrePatch& p, int steps, float& kappa, float& alpha) {
    const WheelContact& c = *p.contact;
    c.state->omega = p.holdRoll ? 0 : p.omega;
    kappa = p.holdRoll ? 0 : p.kappa;
    alpha = p.holdSide ? 0 : p.alpha;
    const float fx = p.holdRoll ? p.heldX : p.sumX / static_cast<float>(steps);
    const float fy = p.holdSide ? p.heldY : p.sumY / static_cast<float>(steps);
    return c.forward * fx + c.right * fy;
}

// Groups of four tyres, two groups at a time: each lane's sub-steps wait on one another,
// the groups' do not, so the processor overlaps the two groups' long chains of
// divisions. Lanes past the last tyre repeat it; their results are dropped.
void RunTyres(std::vector<TyrePatch>& patches, int steps) {
    const std::size_t count = patches.size();
    auto load = [&](TyreLanes& lanes, std::size_t first) {
        const std::size_t last = std::min(first + 4, count) - 1;
        for (int lane = 0; lane < 4; ++lane) lanes.Load(lane, patches[std::min(first + static_cast<std::size_t>(lane), last)]);
    };
    auto store = [&](const TyreLanes& lanes, std::size_t first) {
        for (std::size_t i = first; i < std::min(first + 4, count); ++i) lanes.Store(static_cast<int>(i - first), patches[i]);
    };
    for (std::size_t first = 0; first < count; first += 8) {
        TyreLanes a;
        load(a, first);
        if (first + 4 < count) {
            TyreLanes b;
            load(b, first + 4);
            for (int i = 0; i < steps; ++i) {
                a.SubStep();
                b.SubStep();
            }
            store(b, first + 4);
        } else {
            for (int i = 0; i < steps; ++i) a.SubStep();
        }
        store(a, first);
    }
}

}  // namespace

void WheelSolver::Step(PhysicsWorldImpl& world, const std::vector<std::unique_ptr<BodyRecord>>& bodies, float dt,
                       WheelScratch& scratch) {
    // Rays and suspension travel of every wheel, body by body.
    std::vector<WheelContact>& contacts = scratch.contacts;
    std::vector<WheelBody>& wheeled = scratch.bodies;
    contacts.clear();
    wheeled.clear();
    for (const auto& bodyPtr : bodies) {
        BodyRecord& body = *bodyPtr;
        if (body.wheels.empty()) continue;
        wheeled.push_back(WheelBody{&body, contacts.size(), body.wheels.size()});
        for (WheelRecord* rec : body.wheels) {
            WheelContact& c = contacts.emplace_back();
            c.wheel = rec->wheel;
            c.state = rec->wheel->state_.get();
            c.grounded = Probe(world, body, *c.wheel, dt, c);
        }
    }
    const float g = Magnitude(world.gravity());
    const int steps = SubSteps(dt);

    // Each body's stability limits and suspension loads, and its grounded tyres made
    // ready for the sub-steps (the contacts stay where they are from here on: the
    // patches point at them).
    StabilityEstimates estimates;
    for (WheelBody& wb : wheeled)
        if (!wb.body->kinematic)
            AddStabilityEstimates(*wb.body->body, std::span<const WheelContact>(contacts.data() + wb.firstContact, wb.contactCount), dt,
                                  scratch, estimates, &wb.verticalEstimate, &wb.horizontalEstimate);
    estimates.Run();
    std::vector<TyrePatch>& patches = scratch.patches;
    patches.clear();
    for (const WheelBody& wb : wheeled) {
        const std::span<WheelContact> own(contacts.data() + wb.firstContact, wb.contactCount);
        const bool dynamic = !wb.body->kinematic;
        float damperScale = 1;
        float tyreScale = 1;
        if (dynamic) StableScales(wb.verticalEstimate, wb.horizontalEstimate, damperScale, tyreScale);
        for (WheelContact& c : own) {
            if (!c.grounded) continue;
            const WheelCollider& w = *c.wheel;
            const JointSpring& spring = w.suspensionSpring;
            const float share = std::max(c.state->sprungMass, kMinShare);
            const float travel = std::max(w.suspensionDistance, 0.0f);
            c.load = std::max(0.0f, share * g + spring.spring * (c.compression - spring.targetPosition * travel) +
                                        spring.damper * damperScale * c.compressionSpeed);
            if (dynamic) patches.push_back(StartTyre(c, share * tyreScale, dt, steps));
        }
    }
    RunTyres(patches, steps);

    // Forces, body by body in the order of the wheels, and what each wheel reports.
    const TyrePatch* patch = patches.data();
    for (const WheelBody& wb : wheeled) {
        BodyRecord& body = *wb.body;
        const bool dynamic = !body.kinematic;
        const Vec3 bodyUp = ToVec(body.body->getWorldTransform().getBasis().getColumn(1));
        for (WheelContact& c : std::span<WheelContact>(contacts.data() + wb.firstContact, wb.contactCount)) {
            WheelCollider& w = *c.wheel;
            WheelState& st = *c.state;
            if (!c.grounded) {
                st.grounded = st.hasHistory = st.anchored = false;
                st.extension = std::max(w.suspensionDistance, 0.0f);
                st.compression = 0;
                st.hit = WheelHit{};
                st.ground.Reset();
                if (dynamic) {
                    const Spinner spin(w, dt / static_cast<float>(steps));
                    for (int i = 0; i < steps; ++i) st.omega = spin(st.omega, 0);
                }
            } else {
                float kappa = 0;
                float alpha = 0;
                if (dynamic) {
                    const Vec3 force = bodyUp * c.load + FinishTyre(*patch++, steps, kappa, alpha);
                    PhysicsWorldImpl::AccumulateForceAtPoint(body, force, c.point);
                    if (c.ground != nullptr && !c.ground->kinematic)
                        PhysicsWorldImpl::AccumulateForceAtPoint(*c.ground, -force, c.point);
                } else {
                    st.omega = c.vL / Radius(w);  // carried along: roll with the ground
                }
                st.grounded = st.hasHistory = true;
                st.extension = c.extension;
                st.compression = c.compression;
                st.hit = WheelHit{c.point, c.normal, c.forward, c.right, c.load, -kappa, alpha, nullptr};
            }
            st.spinAngle = Mathf::Repeat(st.spinAngle + st.omega * dt * Mathf::Rad2Deg, 360);
        }
    }
}

}  // namespace engine::physics_internal
