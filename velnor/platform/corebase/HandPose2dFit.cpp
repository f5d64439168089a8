// Fitting the hand pose. Points of the plane are complex numbers here, so that a similarity is a product.

#include <cmath>
#include <complex>
#include <optional>

#include <velnor/math/Units.h>
#include <velnor/math/detail/EigenView.h>
#include <velnor/platform/corebase/GaussNewton.h>
#include <velnor/platform/corebase/HandPose2d.h>
#include <velnor/platform/corebase/detail/PointSets.h>

namespace velnor::core::cvdata {

namespace {

using Complex = std::complex<double>;

// Bounds the root of the summed squared palm offsets, as mapped into the image by the fitted
// factor.
constexpr double kNegligible = 1e-9;
constexpr int kMaxUpdates = 20;
constexpr double kConvergedStep = 1e-4;  // in pixels, degrees and percent of scale
/// How far from its line a segment's end has half its weight, over the spread of the image points.
constexpr double kLineTolerance = 0.03;

// The scalar product of two plane vectors, equal to the real part of conj(a) * b.
double dot(Complex a, Complex b) {
    return a.real() * b.real() + a.imag() * b.imag();
}

/// The points p with dot(normal, p) = offset; the normal has unit length.
struct Line {
    Complex normal;
    double offset;
};

struct PointPair {
    int part;
    Complex model;
    Complex image;
};

struct LinePair {
    int part;
    std::array<Complex, 2> modelEnds;
    Line image;
};

/// The image side is relative to the principal point.
struct Pairs {
    std::vector<PointPair> points;
    std::vector<LinePair> lines;
};

// Maps p to factor * p + shift. The factor's absolute value is the scale and its argument the
// rotation.
struct Similarity {
    Complex factor;
    Complex shift;
};

// Null labels are accepted and mean that everything belongs to the palm. Otherwise there must be
// one label per item, from 0 to kFingers; NaN fails the comparison. This check keeps the cast in
// partOf() defined and the part index in range.
bool areLabels(const math::Vector* labels, std::size_t count) {
    if (!labels) {
        return true;
    }
    const auto values = math::detail::eigenView(*labels).array();
    return labels->dimension() == count && (values >= 0.0 && values <= HandPose2d::kFingers).all();
}

// Each image line, a column (a, b, c) of L2, goes with two columns of L3, the ends of its model
// segment. A zero normal is refused because it is divided by its length later. Matrices without
// columns pass.
bool areLines(const math::Matrix& L3, const math::Matrix& L2) {
    return L3.rows() == 3 && L2.rows() == 3 && L3.cols() == 2 * L2.cols() && L3.isFinite() && L2.isFinite() &&
           (math::detail::eigenView(L2).topRows<2>().colwise().norm().array() > 0.0).all();
}

int partOf(const math::Vector* labels, std::size_t index) {
    return labels ? static_cast<int>((*labels)[index]) : 0;
}

Complex column(const math::Matrix& matrix, std::size_t index) {
    return {matrix(0, index), matrix(1, index)};
}

// The least-squares similarity from the palm's model points to their image points. Model points 0
// and 2 seen at 1 and 1+4i have the means 1 and 1+2i, so cross is 4i, energy is 2, the factor is
// 2i (twice the size, turned by 90 degrees) and the shift is 1.
std::optional<Similarity> fitPalm(const std::vector<PointPair>& points) {
    Complex modelMean;
    Complex imageMean;
    double count = 0.0;
    for (const PointPair& point : points) {
        if (point.part == 0) {
            count += 1.0;
            // A running mean of identical points is exactly that point, so their energy below is
            // exactly 0 and the test for it works.
            modelMean += (point.model - modelMean) / count;
            imageMean += (point.image - imageMean) / count;
        }
    }
    Complex cross;
    double energy = 0.0;
    for (const PointPair& point : points) {
        if (point.part == 0) {
            cross += (point.image - imageMean) * std::conj(point.model - modelMean);
            energy += std::norm(point.model - modelMean);
        }
    }
    // No palm points, or coinciding ones, give zero energy. The second test refuses a factor near
    // zero, which fitFinger() could not divide by and which has no usable scale exponent.
    if (energy == 0.0 || std::abs(cross) < kNegligible * std::sqrt(energy)) {
        return std::nullopt;
    }
    const Complex factor = cross / energy;
    return Similarity{factor, imageMean - factor * modelMean};
}

/// The angle of a finger in radians: from its points or, if they say nothing, from its lines.
double fitFinger(const Pairs& pairs, int part, Complex joint, const Similarity& palm) {
    Complex turn;
    for (const PointPair& point : pairs.points) {
        if (point.part == part) {
            // Takes the image point back into the palm's frame and compares its offset from the
            // joint with the model's. The product's argument is the turn between the two, and
            // longer offsets weigh more in the sum.
            turn += ((point.image - palm.shift) / palm.factor - joint) * std::conj(point.model - joint);
        }
    }
    if (turn != 0.0) {
        return std::arg(turn);
    }
    // A line has no sense of direction, which squaring takes away.
    for (const LinePair& line : pairs.lines) {
        if (line.part == part) {
            // Multiplying the normal by i gives the line's direction, and dividing by the factor
            // undoes the palm's rotation. The shift does not affect a direction.
            const Complex direction = Complex(0.0, 1.0) * line.image.normal / palm.factor;
            const Complex lineTurn = direction * std::conj(line.modelEnds[1] - line.modelEnds[0]);
            turn += lineTurn * lineTurn;
        }
    }
    // Halving undoes the squaring, so the angle is known up to half a turn and lies within 90
    // degrees of zero. A turn of 170 degrees squares to 340, which is -20, and comes out as -10.
    // Without any data the sum is 0 and so is the angle.
    return 0.5 * std::arg(turn);
}

// Applies a transform to a model point of the plane, leaving out the z column. It serves
// derivatives as well, whose translation column holds the change of the translation.
Complex mapped(const math::Transform& T, Complex p) {
    return {T(0, 0) * p.real() + T(0, 1) * p.imag() + T(0, 3),
            T(1, 0) * p.real() + T(1, 1) * p.imag() + T(1, 3)};
}

/// All pairs at one pose, as distances of model points from lines: an image point is a vertical and a
/// horizontal line.
class Residuals {
public:
    Residuals(Pose& pose, const Pairs& pairs, double lineTolerance) {
        // add() reads the transforms and derivatives straight from the pose, so both must be
        // current before the first call.
        pose.refreshDerivatives();
        record.dim = 1;
        record.dof = pose.dof();
        record.H.resize(pose.dof());
        for (const PointPair& point : pairs.points) {
            for (const Complex axis : {Complex(1.0, 0.0), Complex(0.0, 1.0)}) {
                const double distance = add(pose, point.part, point.model, {axis, dot(axis, point.image)});
                record.R.push_back(1.0);
                cost += distance * distance;
            }
        }
        for (const LinePair& line : pairs.lines) {
            for (const Complex end : line.modelEnds) {  // with Cauchy's loss
                const double excess = std::pow(add(pose, line.part, end, line.image) / lineTolerance, 2);
                // The weight is 1 on the line, 0.5 at lineTolerance and 0.1 at three times that.
                // It matches the slope of the logarithmic cost below, so steps and cost pursue the
                // same minimum.
                record.R.push_back(1.0 / (1.0 + excess));
                cost += lineTolerance * lineTolerance * std::log1p(excess);
            }
        }
    }

    T_MEAS_FEAT record;
    double cost = 0.0;

private:
    // Appends one residual, the signed distance from the mapped point to the line, with its
    // derivatives for each parameter. The caller must push one weight after each call to keep R in
    // step.
    double add(const Pose& pose, int part, Complex point, const Line& line) {
        record.nPoints = static_cast<int>(record.residual.size()) + 1;
        for (int k = 0; k < pose.dof(); ++k) {
            record.H[k].push_back(dot(line.normal, mapped(pose.mPartDerivatives[part][k], point)));
        }
        return record.residual.emplace_back(line.offset -
                                            dot(line.normal, mapped(pose.mPartTransforms[part], point)));
    }
};

/// Gauss-Newton updates from `data`, for as long as they lower the cost.
void refine(HandPose2d trial, const Pairs& pairs, double lineTolerance, math::Vector& data) {
    trial.setData(data);
    Residuals residuals(trial, pairs, lineTolerance);
    for (int update = 0; update < kMaxUpdates; ++update) {
        const double costBefore = residuals.cost;
        const double step =
            util::GaussNewton().gaussNewtonUpdate({&residuals.record}, trial, nullptr, nullptr, nullptr);
        // Linearises at the new pose and recomputes the line weights, as the next update needs
        // both.
        residuals = Residuals(trial, pairs, lineTolerance);
        // Written as a negation so that a NaN cost also stops the loop. If the update returned
        // NaN, the pose has not moved, the cost is equal and the loop ends here too.
        if (!(residuals.cost < costBefore)) {
            break;
        }
        trial.getData(data);
        if (step < kConvergedStep) {
            break;
        }
    }
}

}  // namespace

int HandPose2d::initFromPoints(const math::Matrix& P3, const math::Matrix& P2, const math::SquareMatrix& K,
                               const math::Vector* labels) {
    const math::Matrix none(3, 0);
    return initFromPointsAndLines(P3, P2, none, none, K, labels, nullptr);
}

int HandPose2d::initFromPointsAndLines(const math::Matrix& P3, const math::Matrix& P2, const math::Matrix& L3,
                                       const math::Matrix& L2, const math::SquareMatrix& K,
                                       const math::Vector* labels, const math::Vector* lineLabels) {
    if (!detail::areCorrespondences(P3, P2, K, 2) || !areLabels(labels, P3.cols()) || !areLines(L3, L2) ||
        !areLabels(lineLabels, L2.cols())) {
        return -1;
    }
    const Complex principalPoint = column(K, 2);
    Pairs pairs;
    for (std::size_t i = 0; i < P3.cols(); ++i) {
        pairs.points.push_back({partOf(labels, i), column(P3, i), column(P2, i) - principalPoint});
    }
    // Moves the line to the principal point and gives it a unit normal. The line (2, 0, -200),
    // which is x = 100, has the offset -(-200 + 120) / 2 = 40 when the principal point is at x =
    // 60.
    for (std::size_t i = 0; i < L2.cols(); ++i) {
        const Complex normal = column(L2, i);
        const double length = std::abs(normal);
        pairs.lines.push_back({partOf(lineLabels, i),
                               {column(L3, 2 * i), column(L3, 2 * i + 1)},
                               {normal / length, -(L2(2, i) + dot(normal, principalPoint)) / length}});
    }

    const std::optional<Similarity> palm = fitPalm(pairs.points);
    if (!palm) {
        return -1;
    }
    math::Vector data(DOF);
    // A factor of 2i gives an exponent of about 69.7, as 1.01 to that power is 2, and a rotation
    // of 90 degrees.
    data[SCALE_EXPONENT] = exponentOf(std::abs(palm->factor));
    data[ROTATION] = math::Units::toDeg(std::arg(palm->factor));
    data[X] = palm->shift.real();
    data[Y] = palm->shift.imag();
    for (int finger = 0; finger < kFingers; ++finger) {
        data[FIRST_FINGER + finger] =
            math::Units::toDeg(fitFinger(pairs, 1 + finger, column(mJoints[finger], 0), *palm));
    }
    if (!data.isFinite()) {
        return -1;
    }
    // The pose itself changes in setData() below, so each return of -1 above leaves it as it was.
    refine(*this, pairs, kLineTolerance * detail::spread(math::detail::eigenView(P2)), data);
    setData(data);
    return 0;
}

}  // namespace velnor::core::cvdata
