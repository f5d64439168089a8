/*
 * Builds, copies and fills the mixture. Its components are held through shared pointers, so both
 * copy paths go through deepCopy(), which keeps a change in one model from showing up in another.
 */
#include <iostream>

#include <boost/make_shared.hpp>

#include <velnor/core/cvdata/features/ColorGMM.h>

namespace velnor::core::cvdata {

namespace {

using Mixture = std::vector<boost::shared_ptr<GM>>;

// The two weights, 0.5027 and 0.4973, add up to 1. The determinant is taken from the table, while
// the GM constructor computes the inverse.
constexpr GM::Values2d kSkin[] = {{3.0789f, -0.2718f, 91.2812f, 111.3253f, 114.8166f, 0.5027f, 281.14f},
                                  {136.4821f, -1.7907f, 2.2867f, 116.5767f, 111.7613f, 0.4973f, 309.34f}};

// Dereferences each component, so none of the pointers may be null.
Mixture deepCopy(const Mixture& mixture) {
    Mixture copy;
    for (const auto& component : mixture) {
        copy.push_back(boost::make_shared<GM>(*component));
    }
    return copy;
}

void print(const GM& component, std::size_t number) {
    std::cout << "Values of mixture " << number << " set to:\n";
    std::cout << "Covariance:\n" << component.cov << '\n';
    std::cout << "Covariance Inverse:\n" << component.covInv << '\n';
    std::cout << "Mean:\n" << component.mean << '\n';
    std::cout << "Weight:\n" << component.weight << '\n';
    std::cout << "Determinant:\n" << component.det << '\n';
    std::cout << "***********************************" << std::endl;
}

}  // namespace

ColorGMM::ColorGMM(std::size_t nofComponents, std::size_t dim)
    : VisualFeatures(COLOR_GMM), mixture(nofComponents) {
    assert(dim <= 4);
    for (auto& component : mixture) {
        component = boost::make_shared<GM>(dim);
    }
}

ColorGMM::ColorGMM(const ColorGMM& other)
    : VisualFeatures(other), mixture(deepCopy(other.mixture)), minP(other.minP) {
    // The base copy constructor has just copied the flag, so it is cleared again here.
    mUpToDate = false;
}

ColorGMM& ColorGMM::operator=(const ColorGMM& other) {
    if (this != &other) {
        mixture = deepCopy(other.mixture);
        minP = other.minP;
    }
    return *this;
}

int ColorGMM::dimension() const {
    return static_cast<int>(mixture.size());
}

void ColorGMM::initSkinDistribution() {
    mixture.clear();
    for (const GM::Values2d& skin : kSkin) {
        mixture.push_back(boost::make_shared<GM>(skin));
        // The size after the push serves as the number, so the printout counts from 1.
        print(*mixture.back(), mixture.size());
    }
}

}  // namespace velnor::core::cvdata
