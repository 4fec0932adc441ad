#pragma once

#include <vector>

// One connection of the fixed wiring inside a voice kind, by module id and
// port, always made with amount 1.0. Each stage wires all its alternative
// modules in parallel between the same neighbours; a connection only
// contributes while its source module is on, so choosing a module for a slot
// is switching modules, never rewiring.
struct DefaultConnection
{
    int sourceId;
    int sourceOutput;
    int destinationId;
    int destinationInput;
};

// In the order they are made. 125 connections inside every note voice.
std::vector<DefaultConnection> makeNoteVoiceDefaultConnections();

// 120 connections inside the master-effects voice.
std::vector<DefaultConnection> makeEffectVoiceDefaultConnections();

// 35 connections inside the program voice.
std::vector<DefaultConnection> makeProgramVoiceDefaultConnections();
