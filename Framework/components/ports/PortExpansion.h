#ifndef FRAMEWORK_COMPONENTS_PORTS_PORTEXPANSION_H
#define FRAMEWORK_COMPONENTS_PORTS_PORTEXPANSION_H

// The pieces that every expansion of the protocol tables (ProtocolTable.def,
// WendraSlaveControl.def) shares: parameter lists by arity and the connector
// member of one behaviour. A behaviour row gives its argument types as a
// parenthesised list and their number, at most five.

#define MERIDAN_PARAMS_0()
#define MERIDAN_PARAMS_1(A1) A1 a1
#define MERIDAN_PARAMS_2(A1, A2) A1 a1, A2 a2
#define MERIDAN_PARAMS_3(A1, A2, A3) A1 a1, A2 a2, A3 a3
#define MERIDAN_PARAMS_4(A1, A2, A3, A4) A1 a1, A2 a2, A3 a3, A4 a4
#define MERIDAN_PARAMS_5(A1, A2, A3, A4, A5) A1 a1, A2 a2, A3 a3, A4 a4, A5 a5
#define MERIDAN_ARGS_0
#define MERIDAN_ARGS_1 a1
#define MERIDAN_ARGS_2 a1, a2
#define MERIDAN_ARGS_3 a1, a2, a3
#define MERIDAN_ARGS_4 a1, a2, a3, a4
#define MERIDAN_ARGS_5 a1, a2, a3, a4, a5

/// The named parameter list of a behaviour: (unsigned int a1, void* a2).
#define MERIDAN_PARAMS(Arity, Types) MERIDAN_PARAMS_##Arity Types

/// The connector member of a behaviour: zg::SlaveConnector<R(A1, A2)> name;
// A declarator cannot take the parentheses that the check asks for.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define MERIDAN_CONNECTOR_MEMBER(Kind, name, Result, Types) zg::Kind##Connector<Result Types> name;

#endif
