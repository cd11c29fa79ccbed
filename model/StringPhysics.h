// A string's physical description, in SI units: what the model analyses into modes and what
// a program stores. The values given here are the default string, B below middle C on a
// nylon string (about 247.02 Hz), which every fresh model is built from.
#pragma once

struct StringPhysics
{
    double youngsModulus = 5.4e9;      // Pa
    double momentOfInertia = 1.71e-13; // m^4
    double crossSectionArea = 5.188e-7; // m^2
    double massDensity = 1140.0;       // kg/m^3
    double tension = 60.97;            // N
    double independentDamping = 0.003; // kg/(m s)
    double dependentDamping = 5e-5;    // kg m/s
    double length = 0.65;              // m
    double excitationPoint = 0.33;     // fraction of the length
    double recordPoint = 0.33;         // fraction of the length
};
