# Edits the generated parser for speed. The shifted token's value is moved
# onto the value stack, not copied: it is not read again. The shift of the
# error token in recovery keeps its copy: the lookahead's value is shifted
# again later. A reduction's value is made in place (see the actions below),
# so it is neither copied in first nor pushed after. A lookahead token is
# translated to its symbol once, when it is read, not again in every state
# that consults it: no action changes the lookahead, and the one path that
# sets it to something other than a read token (a scanner error token,
# which becomes the undefined token) sets the symbol to match. A reduction
# that pops one or more symbols pushes its state without the checks for a
# full stack and for the final state: the stack is no deeper than before,
# and only a shift reaches that state. Fails when the generator's text is
# not the one expected.
# cmake -DIN=generated.cpp -DOUT=edited.cpp -P EditGeneratedParser.cmake
file(READ ${IN} text)

set(shift_copy "  *++yyvsp = yylval;\n  YY_IGNORE_MAYBE_UNINITIALIZED_END\n\n  /* Discard the shifted token.  */")
set(shift_move "  *++yyvsp = std::move (yylval);\n  YY_IGNORE_MAYBE_UNINITIALIZED_END\n\n  /* Discard the shifted token.  */")
set(read_copy "      yychar = yylex (&yylval);\n    }\n\n  if (yychar <= TOK_YYEOF)\n")
set(read_move "      yychar = yylex (&yylval);\n\n  if (yychar <= TOK_YYEOF)\n")
set(error_copy "      yychar = TOK_YYUNDEF;\n      yytoken = YYSYMBOL_YYerror;\n      goto yyerrlab1;\n")
set(error_move "      yychar = TOK_YYUNDEF;\n      yytoken = YYSYMBOL_YYUNDEF;\n      goto yyerrlab1;\n")
set(translate_copy "      YY_SYMBOL_PRINT (\"Next token is\", yytoken, &yylval, &yylloc);\n    }\n")
set(translate_move "      YY_SYMBOL_PRINT (\"Next token is\", yytoken, &yylval, &yylloc);\n    }\n    }\n")

# A reduction: the state its result goes to, and its end. An action's rule
# of one or more symbols pops them itself (its length is a constant there)
# and goes on at yyreduced; the others, which set the length at the end of
# the actions, take the general end.
set(goto_state "  {\n    const int yylhs = yyr1[yyn] - YYNTOKENS;\n    const int yyi = yypgoto[yylhs] + *yyssp;\n    yystate = (0 <= yyi && yyi <= YYLAST && yycheck[yyi] == *yyssp\n               ? yytable[yyi]\n               : yydefgoto[yylhs]);\n  }\n")
set(reduce_copy "  YYPOPSTACK (yylen);\n  yylen = 0;\n\n  *++yyvsp = yyval;\n\n  /* Now 'shift' the result of the reduction.  Determine what state\n     that goes to, based on the state we popped back to and the rule\n     number reduced by.  */\n${goto_state}\n  goto yynewstate;\n")
set(reduce_move "  YYPOPSTACK (yylen);\n  ++yyvsp;\n  if (yylen == 0)\n    {\n${goto_state}      goto yynewstate;\n    }\n  yylen = 0;\nyyreduced:\n${goto_state}  *++yyssp = YY_CAST (yy_state_t, yystate);\n  goto yybackup;\n")
set(length_copy "  yylen = yyr2[yyn];\n")
set(length_move "")
set(default_copy "\n      default: break;\n")
set(default_move "\n      default:\n        yylen = yyr2[yyn];\n        break;\n")
set(value_copy "  YYSTYPE yyval;\n")
set(value_move "")
set(first_copy "  yyval = yyvsp[1-yylen];\n")
set(first_move "")
set(trace_copy "-> $$ =\", YY_CAST (yysymbol_kind_t, yyr1[yyn]), &yyval, &yyloc);\n")
set(trace_move "-> $$ =\", YY_CAST (yysymbol_kind_t, yyr1[yyn]), &yyvsp[1 - yylen], &yyloc);\n")

# Every action makes its value where its first symbol's lies (an empty
# rule's, in the slot above the stack), so that slot is the rule's result
# and nothing copies or moves the value after the action: its first value,
# as the default result, is already there. An action reads its symbols
# before it assigns its value, and one that hands its value to a callee
# passes its first symbol, if at all, moved or by a copy made for the call.
# No action raises YYERROR, whose recovery would pop the rule's length.
string(REGEX MATCH "yyr2\\[\\] =[^{]*{([^}]*)}" ignored "${text}")
string(REGEX REPLACE "[ \n]" "" lengths "${CMAKE_MATCH_1}")
string(REPLACE "," ";" lengths "${lengths}")
string(FIND "${text}" "\n  switch (yyn)\n" first)
string(FIND "${text}" "${default_copy}" last)
if(first EQUAL -1 OR last EQUAL -1 OR NOT last GREATER first OR lengths STREQUAL "")
  message(FATAL_ERROR "generated parser: the actions or the rule lengths are not where expected")
endif()
string(SUBSTRING "${text}" 0 ${first} before)
math(EXPR length "${last} - ${first}")
string(SUBSTRING "${text}" ${first} ${length} rest)
string(SUBSTRING "${text}" ${last} -1 after)
set(case_start "\n  case ")
set(case_end "\n    break;\n")
string(FIND "${rest}" "${case_start}" at)
string(SUBSTRING "${rest}" 0 ${at} actions)
string(SUBSTRING "${rest}" ${at} -1 rest)
while(NOT rest STREQUAL "")
  string(REGEX MATCH "^\n  case ([0-9]+):" ignored "${rest}")
  if(CMAKE_MATCH_1 STREQUAL "")
    message(FATAL_ERROR "generated parser: an action without its rule number")
  endif()
  list(GET lengths ${CMAKE_MATCH_1} rule_length)
  string(SUBSTRING "${rest}" 1 -1 tail)
  string(FIND "${tail}" "${case_start}" next)
  if(next EQUAL -1)
    set(action "${rest}")
    set(rest "")
  else()
    math(EXPR next "${next} + 1")
    string(SUBSTRING "${rest}" 0 ${next} action)
    string(SUBSTRING "${rest}" ${next} -1 rest)
  endif()
  string(FIND "${action}" "${case_end}" end REVERSE)
  if(end EQUAL -1 OR action MATCHES "YYERROR")
    message(FATAL_ERROR "generated parser: action ${CMAKE_MATCH_1} does not end as expected")
  endif()
  math(EXPR slot "1 - ${rule_length}")
  string(REPLACE "yyval" "yyvsp[${slot}]" action "${action}")
  if(rule_length GREATER 0)
    string(FIND "${action}" "${case_end}" end REVERSE)
    string(SUBSTRING "${action}" 0 ${end} body)
    math(EXPR end "${end} + 11")
    string(SUBSTRING "${action}" ${end} -1 after_end)
    string(APPEND body "\n    YY_SYMBOL_PRINT (\"-> $$ =\", YY_CAST (yysymbol_kind_t, yyr1[yyn]), &yyvsp[${slot}], &yyloc);"
        "\n    YYPOPSTACK (${rule_length});\n    ++yyvsp;\n    goto yyreduced;\n" "${after_end}")
    set(action "${body}")
  endif()
  string(APPEND actions "${action}")
endwhile()
set(text "${before}${actions}${after}")

foreach(pair shift read error translate reduce length default value first trace)
  string(FIND "${text}" "${${pair}_copy}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "generated parser: the ${pair} is not where expected")
  endif()
  string(REPLACE "${${pair}_copy}" "${${pair}_move}" text "${text}")
endforeach()
if(text MATCHES "[^a-z_]yyval[^a-z_]")
  message(FATAL_ERROR "generated parser: a value outside the actions")
endif()
file(WRITE ${OUT} "${text}")
