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
set(push_copy "  YYPOPSTACK (yylen);\n  yylen = 0;\n\n  *++yyvsp = yyval;\n")
set(push_move "  YYPOPSTACK (yylen);\n  ++yyvsp;\n")
set(goto_copy "               : yydefgoto[yylhs]);\n  }\n\n  goto yynewstate;\n")
set(goto_move "               : yydefgoto[yylhs]);\n  }\n\n  if (yylen != 0)\n    {\n      yylen = 0;\n      *++yyssp = YY_CAST (yy_state_t, yystate);\n      goto yybackup;\n    }\n  goto yynewstate;\n")

set(read_copy "      yychar = yylex (&yylval);\n    }\n\n  if (yychar <= TOK_YYEOF)\n")
set(read_move "      yychar = yylex (&yylval);\n\n  if (yychar <= TOK_YYEOF)\n")
set(error_copy "      yychar = TOK_YYUNDEF;\n      yytoken = YYSYMBOL_YYerror;\n      goto yyerrlab1;\n")
set(error_move "      yychar = TOK_YYUNDEF;\n      yytoken = YYSYMBOL_YYUNDEF;\n      goto yyerrlab1;\n")
set(translate_copy "      YY_SYMBOL_PRINT (\"Next token is\", yytoken, &yylval, &yylloc);\n    }\n")
set(translate_move "      YY_SYMBOL_PRINT (\"Next token is\", yytoken, &yylval, &yylloc);\n    }\n    }\n")

foreach(pair shift push goto read error translate)
  string(FIND "${text}" "${${pair}_copy}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "generated parser: the ${pair} is not where expected")
  endif()
  string(REPLACE "${${pair}_copy}" "${${pair}_move}" text "${text}")
endforeach()
# Every action makes its value where its first symbol's lies (an empty
# rule's, in the slot above the stack), so that slot is the rule's result
# and nothing copies or moves the value after the action: its first value,
# as the default result, is already there. An action reads its symbols
# before it assigns its value, and one that hands its value to a callee
# passes its first symbol, if at all, moved or by a copy made for the call.
string(REGEX MATCH "yyr2\\[\\] =[^{]*{([^}]*)}" ignored "${text}")
string(REGEX REPLACE "[ \n]" "" lengths "${CMAKE_MATCH_1}")
string(REPLACE "," ";" lengths "${lengths}")
set(actions_start "\n  switch (yyn)\n")
set(actions_end "\n      default: break;\n")
string(FIND "${text}" "${actions_start}" first)
string(FIND "${text}" "${actions_end}" last)
if(first EQUAL -1 OR last EQUAL -1 OR NOT last GREATER first)
  message(FATAL_ERROR "generated parser: the actions are not where expected")
endif()
string(SUBSTRING "${text}" 0 ${first} before)
math(EXPR length "${last} - ${first}")
string(SUBSTRING "${text}" ${first} ${length} rest)
string(SUBSTRING "${text}" ${last} -1 after)
set(actions "")
set(case_start "\n  case ")
string(FIND "${rest}" "${case_start}" at)
string(SUBSTRING "${rest}" 0 ${at} actions)
string(SUBSTRING "${rest}" ${at} -1 rest)
while(NOT rest STREQUAL "")
  string(REGEX MATCH "^\n  case ([0-9]+):" ignored "${rest}")
  if(CMAKE_MATCH_1 STREQUAL "")
    message(FATAL_ERROR "generated parser: an action without its rule number")
  endif()
  list(GET lengths ${CMAKE_MATCH_1} rule_length)
  math(EXPR slot "1 - ${rule_length}")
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
  string(REPLACE "yyval" "yyvsp[${slot}]" action "${action}")
  string(APPEND actions "${action}")
endwhile()
set(text "${before}${actions}${after}")

set(value "  YYSTYPE yyval;\n")
set(copy "  yyval = yyvsp[1-yylen];\n")
set(trace "&yyval, &yyloc")
foreach(pair value copy trace)
  string(FIND "${text}" "${${pair}}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "generated parser: the ${pair} is not where expected")
  endif()
endforeach()
string(REPLACE "${value}" "" text "${text}")
string(REPLACE "${copy}" "" text "${text}")
string(REPLACE "${trace}" "&yyvsp[1 - yylen], &yyloc" text "${text}")
if(text MATCHES "[^a-z_]yyval[^a-z_]")
  message(FATAL_ERROR "generated parser: a value outside the actions")
endif()
file(WRITE ${OUT} "${text}")
