// The density of one component of a colour mixture at the first two components of a texel. The mean and the
// covariance are in colour units, 0 to 255. A component without a positive determinant has no density.
float gaussian(vec4 colour, vec2 mean, mat2 inverseCovariance, float determinant) {
    const float twoPi = 6.2831853;
    vec2 delta = colour.xy * 255.0 - mean;
    float distanceSquared = dot(delta, inverseCovariance * delta);
    return determinant > 0.0 ? exp(-0.5 * distanceSquared) / (twoPi * sqrt(determinant)) : 0.0;
}
