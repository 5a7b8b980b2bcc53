CAPITAL COST PROJECT REPORT
LICENSED FOR USE BY:
NORTH RIVER PROCESS PLANT

   RUN DATE  JUNE   CASE  BASE ESTIMATE

C O N T R A C T    S T R U C T U R E
  CONTRACT 1  GENERAL WORKS
     AREA 100  PROCESS UNITS AND PIPING SYSTEMS
     AREA 200  PROCESS UNITS AND PIPING SYSTEMS
  CONTRACT 2  GENERAL WORKS
     AREA 100  PROCESS UNITS AND PIPING SYSTEMS
     AREA 200  PROCESS UNITS AND PIPING SYSTEMS
T A B L E    O F    C O N T E N T S
  REPORT                                                PAGE

  PROJECT SCHEDULE                                          1

  CONTRACT 1 - GENERAL WORKS                                200

  CONTRACT 2 - GENERAL WORKS                                300

  REPORTS BY CONTRACT                                       400

  CONTRACT 1 EQUIPMENT                                      400

  CONTRACT 2 EQUIPMENT                                      400

  EQUIPMENT AND BULK MAT'L BY AREA

  PIPING AREA                                               2-11

  PROCESS UNITS AREA                                        3-12

  UTILITIES AREA                                            4-13
  END OF CONTENTS 1
PROJECT SCHEDULE                                       PAGE 1
  WEEK 0 TO 120
  C-0001  FIRED HEATER                  157 EA         8449.00        528.00     1898
  E-0002  FIRED HEATER                  499 EA        43584.00     132099.00     2168
  C-0003  VERTICAL VESSEL               545 EA        22358.00     170772.00     4716
  K-0004  SHELL AND TUBE EXCHANGER       62 EA        72490.00     100780.00     4980
  K-0005  RECIPROCATING COMPRESSOR      880 EA        79038.00     184939.00     3077
  T-0006  AGITATOR                      592 SET       76734.00     206045.00     3469
  T-0007  STORAGE TANK                  852 SET       53608.00     235225.00     2217
  P-0008  FIRED HEATER                  273 SET       27381.00     101086.00     4763
  K-0009  AGITATOR                      758 EA        27657.00     166728.00      314
  T-0010  FIRED HEATER                  612 SET       48091.00     195505.00     1183
  C-0011  PACKED TOWER                  467 EA        54134.00     189633.00     3268
  K-0012  VERTICAL VESSEL               824 EA        10185.00     170011.00      371
  T-0013  STORAGE TANK                  560 SET       69276.00     171829.00     3552
  V-0014  FILTER PACKAGE                105 SET       44037.00     160252.00     3074
  K-0015  AGITATOR                      580 EA        33439.00     170839.00     1879
  C-0016  RECIPROCATING COMPRESSOR      262 EA        34493.00     111530.00     3987
  T-0017  FILTER PACKAGE                810 SET       46072.00     241004.00     2144
  P-0018  AIR COOLER                    512 SET       79688.00     240605.00     4376
  C-0019  FIRED HEATER                  240 EA        41516.00     126969.00     3033
  E-0020  PACKED TOWER                  283 EA        41856.00     116991.00     3713
CONTRACT 1 - GENERAL WORKS                             PAGE 200
  LABOUR, MATERIAL AND SUBCONTRACT COSTS
  K-0021  VERTICAL VESSEL               279 EA        56225.00     155389.00     2451
  K-0022  AIR COOLER                    826 EA        17405.00     215462.00     4811
  E-0023  AIR COOLER                    628 EA        23023.00     218313.00     1046
  K-0024  FILTER PACKAGE                371 EA        17362.00     133585.00     4724
  P-0025  VERTICAL VESSEL               647 SET       44775.00      87173.00     4551
  E-0026  AIR COOLER                     75 EA        36593.00      51037.00     3186
  E-0027  CENTRIFUGAL PUMP              536 EA        36685.00      16667.00     3370
  T-0028  RECIPROCATING COMPRESSOR      299 SET       77991.00     151749.00      982
  E-0029  SHELL AND TUBE EXCHANGER      713 EA        16502.00       9156.00     3005
  P-0030  PACKED TOWER                  686 SET       34281.00     163392.00     3563
  K-0031  VERTICAL VESSEL               612 EA        87690.00     112355.00      381
  T-0032  FIRED HEATER                  573 SET       83776.00     165236.00     2553
  K-0033  RECIPROCATING COMPRESSOR        8 EA        57656.00     104853.00      312
  T-0034  STORAGE TANK                  466 SET       14521.00     142782.00     4042
  V-0035  CENTRIFUGAL PUMP               37 SET       50695.00     189418.00     1390
  P-0036  VERTICAL VESSEL               402 SET       60815.00     155050.00     1631
  T-0037  FILTER PACKAGE                565 SET       83719.00      38982.00     2439
  P-0038  RECIPROCATING COMPRESSOR      414 SET       14111.00     245256.00     3222
  V-0039  SHELL AND TUBE EXCHANGER      774 SET        2587.00     125786.00      175
  E-0040  VERTICAL VESSEL               127 EA        33408.00     228963.00     1816
CONTRACT 1 - GENERAL WORKS                             PAGE 201
  LABOUR, MATERIAL AND SUBCONTRACT COSTS
  K-0041  RECIPROCATING COMPRESSOR      683 EA        23463.00     183341.00     1927
  V-0042  STORAGE TANK                  487 SET       39888.00     203743.00     4777
  E-0043  VERTICAL VESSEL               298 EA        16778.00     113548.00     3556
  C-0044  RECIPROCATING COMPRESSOR      511 EA         4081.00     157755.00     3162
  C-0045  VERTICAL VESSEL               121 EA        58565.00     161160.00     2131
  E-0046  FILTER PACKAGE                111 EA        26087.00      71005.00     2174
  C-0047  FIRED HEATER                  730 EA        41834.00     218864.00     3668
  V-0048  VERTICAL VESSEL               672 SET       37770.00     131735.00      541
  C-0049  STORAGE TANK                  623 EA        62581.00     238911.00      162
  E-0050  CENTRIFUGAL PUMP               73 EA        25780.00     215986.00     1560
  C-0051  FILTER PACKAGE                467 EA        79329.00       5583.00     3659
  E-0052  FIRED HEATER                  258 EA         9261.00     124328.00     3523
  P-0053  STORAGE TANK                   16 SET        7326.00      37957.00     4652
  E-0054  RECIPROCATING COMPRESSOR      320 EA        78158.00     159259.00     1317
  P-0055  CENTRIFUGAL PUMP              100 SET       83597.00      70849.00     2195
  T-0056  RECIPROCATING COMPRESSOR      300 SET       74398.00     195899.00     3797
  T-0057  AGITATOR                      657 SET        8854.00     162428.00     2709
  V-0058  AGITATOR                      435 SET       14274.00     182767.00     3549
  E-0059  AGITATOR                      112 EA        29694.00     221855.00     4389
  C-0060  PACKED TOWER                  871 EA        24964.00     248435.00     4928
CONTRACT 1 - GENERAL WORKS                             PAGE 202
  LABOUR, MATERIAL AND SUBCONTRACT COSTS
  K-0061  STORAGE TANK                   77 EA         7811.00      39238.00      622
  P-0062  CENTRIFUGAL PUMP              854 SET       86025.00      99126.00     2050
  P-0063  FIRED HEATER                  394 SET       24744.00     124046.00     4488
  E-0064  VERTICAL VESSEL               715 EA        74118.00      71507.00     3236
  P-0065  CENTRIFUGAL PUMP              430 SET       68235.00     226764.00     1470
  P-0066  VERTICAL VESSEL               536 SET       11485.00     193217.00     2971
  T-0067  RECIPROCATING COMPRESSOR      300 SET        9598.00     234349.00     4197
  V-0068  SHELL AND TUBE EXCHANGER      202 SET       70010.00      95000.00       20
  E-0069  AIR COOLER                    758 EA        27663.00      62978.00      326
  V-0070  FILTER PACKAGE                798 SET       49582.00     171848.00     4164
  P-0071  SHELL AND TUBE EXCHANGER      723 SET       56180.00      38511.00     2360
  C-0072  CENTRIFUGAL PUMP              522 EA        14972.00      57810.00     4945
  T-0073  CENTRIFUGAL PUMP              610 SET       69672.00      36854.00     4345
  T-0074  AGITATOR                      434 SET       89867.00     126866.00     4734
  T-0075  FILTER PACKAGE                337 SET        9894.00      68118.00     4789
  C-0076  FIRED HEATER                  164 EA        62504.00     150781.00        8
  T-0077  VERTICAL VESSEL               329 SET       35025.00      87814.00       51
  C-0078  PACKED TOWER                  597 EA        19174.00     139948.00     3348
  E-0079  SHELL AND TUBE EXCHANGER      647 EA        44772.00     127173.00     4545
  T-0080  RECIPROCATING COMPRESSOR      430 SET       50238.00      72514.00      477
CONTRACT 2 - GENERAL WORKS                             PAGE 300
  LABOUR, MATERIAL AND SUBCONTRACT COSTS
  K-0081  AGITATOR                      242 EA        84732.00     167170.00     4464
  V-0082  CENTRIFUGAL PUMP               40 SET         312.00     193769.00      625
  P-0083  AGITATOR                      673 SET       48582.00     186786.00     2164
  P-0084  RECIPROCATING COMPRESSOR      526 SET       11406.00     133212.00     2812
  V-0085  VERTICAL VESSEL               542 SET       25928.00     104120.00     1856
  T-0086  PACKED TOWER                   40 SET       86714.00      40419.00     3428
  C-0087  VERTICAL VESSEL               612 EA        62488.00     145155.00     4976
  C-0088  AIR COOLER                    288 EA        77898.00     211743.00      796
  K-0089  PACKED TOWER                  156 EA         8441.00     139277.00     1883
  K-0090  SHELL AND TUBE EXCHANGER       39 EA        50707.00      33169.00     1415
  V-0091  AIR COOLER                    544 SET         745.00      40671.00     1491
  K-0092  PACKED TOWER                  264 EA        16506.00      13531.00     3013
  K-0093  STORAGE TANK                  637 EA        48293.00     101768.00     1587
  E-0094  STORAGE TANK                  581 EA        29846.00      58740.00     4692
  P-0095  AGITATOR                      208 SET       80862.00      48803.00     1724
  T-0096  SHELL AND TUBE EXCHANGER      723 SET       77782.00     202361.00      565
  C-0097  PACKED TOWER                  230 EA        19836.00     183114.00     4673
  C-0098  CENTRIFUGAL PUMP              367 EA        24535.00     105283.00     4070
  P-0099  VERTICAL VESSEL                73 SET       47380.00     156086.00     4761
  E-0100  RECIPROCATING COMPRESSOR      703 EA        16423.00      37901.00     2847
CONTRACT 2 - GENERAL WORKS                             PAGE 301
  LABOUR, MATERIAL AND SUBCONTRACT COSTS
  T-0101  PACKED TOWER                  123 SET       83781.00       5861.00     2563
  T-0102  CENTRIFUGAL PUMP              391 SET       10325.00       4395.00      650
  T-0103  PACKED TOWER                  200 SET       30394.00     109399.00      788
  T-0104  AIR COOLER                    682 SET       55848.00      89740.00     1696
  E-0105  FILTER PACKAGE                 79 EA        83429.00     145839.00     1859
  C-0106  VERTICAL VESSEL               264 EA        34510.00     161531.00     4021
  P-0107  SHELL AND TUBE EXCHANGER      412 SET       78895.00      29305.00     2790
  C-0108  CENTRIFUGAL PUMP              281 EA        70645.00      33790.00     1290
  T-0109  RECIPROCATING COMPRESSOR       46 SET        7563.00     227972.00      127
  T-0110  FILTER PACKAGE                404 SET       21224.00     105701.00     2449
  K-0111  VERTICAL VESSEL               616 EA        15723.00      20357.00     1446
  K-0112  SHELL AND TUBE EXCHANGER      566 EA        11720.00     210732.00     3440
  C-0113  PACKED TOWER                  102 EA        58411.00     219900.00     1823
  E-0114  VERTICAL VESSEL               846 EA        24760.00     229672.00     4521
  K-0115  RECIPROCATING COMPRESSOR      796 EA        35163.00     192197.00      327
  P-0116  RECIPROCATING COMPRESSOR      574 SET       40588.00     143786.00     1177
  T-0117  PACKED TOWER                  278 SET        5816.00     100988.00     1633
  P-0118  PACKED TOWER                   64 SET       50906.00     178181.00     1813
  C-0119  CENTRIFUGAL PUMP               31 EA        68642.00     164915.00     2285
  V-0120  AGITATOR                      425 SET       50197.00      18762.00      394
CONTRACT 2 - GENERAL WORKS                             PAGE 302
  LABOUR, MATERIAL AND SUBCONTRACT COSTS
  P-0121  STORAGE TANK                  143 SET       76741.00      34171.00     3482
  V-0122  FIRED HEATER                  222 SET       88174.00     170510.00     1348
  E-0123  SHELL AND TUBE EXCHANGER      382 EA        10252.00      26890.00      505
  V-0124  VERTICAL VESSEL               203 SET       66418.00     176651.00     2836
  P-0125  STORAGE TANK                  225 SET       59398.00     189962.00     3797
  P-0126  AGITATOR                      642 SET       84334.00     229020.00     3669
  T-0127  FILTER PACKAGE                106 SET        4444.00     184652.00     3889
  E-0128  PACKED TOWER                  722 EA        41769.00     187610.00     3538
  T-0129  SHELL AND TUBE EXCHANGER      363 SET       56902.00     201681.00     3805
  C-0130  RECIPROCATING COMPRESSOR      295 EA        20356.00     228147.00      712
  E-0131  VERTICAL VESSEL               160 EA        76878.00     147929.00     3756
  K-0132  STORAGE TANK                  801 EA        78401.00      94900.00     1802
  T-0133  SHELL AND TUBE EXCHANGER       15 SET       43315.00     150207.00     1630
  T-0134  AIR COOLER                     78 SET       18623.00      64288.00     2246
  P-0135  AGITATOR                      874 SET       24987.00     150936.00     4974
  K-0136  SHELL AND TUBE EXCHANGER      331 EA         9840.00     234365.00     4680
  C-0137  SHELL AND TUBE EXCHANGER      194 EA        87945.00     181746.00      890
  P-0138  SHELL AND TUBE EXCHANGER      357 SET       49655.00     158728.00     4310
  T-0139  VERTICAL VESSEL               468 SET       43340.00     160833.00     1681
  P-0140  AGITATOR                      216 SET       26924.00     229807.00     3849
REPORTS BY CONTRACT                                    PAGE 400




  CONTRACT 1 EQUIPMENT COSTS BY ACCOUNT
  T-0141  PACKED TOWER                  828 SET       78621.00      82413.00     2243
  V-0142  FILTER PACKAGE                574 SET       65787.00     164736.00     1574
  E-0143  SHELL AND TUBE EXCHANGER      182 EA        26650.00      11040.00     3300
  V-0144  STORAGE TANK                  142 SET       76731.00     219170.00     3462
  T-0145  RECIPROCATING COMPRESSOR      417 SET       89733.00      14358.00     4467
  E-0146  AGITATOR                      827 EA        60614.00      71913.00     1229
  P-0147  AGITATOR                      800 SET       49592.00      91849.00     4184
  T-0148  SHELL AND TUBE EXCHANGER        1 SET       72000.00      89500.00     4000
  C-0149  SHELL AND TUBE EXCHANGER      886 EA        68287.00      72392.00     1575
  C-0150  PACKED TOWER                  324 EA        27791.00      21111.00      583
  P-0151  FILTER PACKAGE                576 SET       83807.00     105237.00     2614
  K-0152  STORAGE TANK                  798 EA        74778.00      87798.00     4557
  V-0153  FIRED HEATER                   85 SET       72679.00     132042.00      358
  E-0154  RECIPROCATING COMPRESSOR       64 EA        50908.00     245681.00     1817
  T-0155  FILTER PACKAGE                888 SET       14302.00      75893.00     3604
CONTRACT EQUIPMENT                                     PAGE 400-2
  EQUIPMENT COSTS BY CONTRACT AND BY ACCOUNT
  P-0156  FIRED HEATER                  420 SET       10556.00     213159.00     1113
  E-0157  FILTER PACKAGE                262 EA        84894.00     139680.00     4789
  E-0158  FIRED HEATER                  514 EA        43711.00      99606.00     2423
  V-0159  PACKED TOWER                  392 SET       85929.00     215995.00     1858
  E-0160  STORAGE TANK                  498 EA        61578.00     195098.00     3157
  T-0161  PACKED TOWER                  389 SET       85909.00     209744.00     1818
  P-0162  VERTICAL VESSEL               285 SET       49073.00     128692.00     3146
  T-0163  RECIPROCATING COMPRESSOR      288 SET       16701.00     166043.00     3402
  K-0164  PACKED TOWER                  279 EA        67031.00     100439.00     4063
  E-0165  CENTRIFUGAL PUMP              886 EA        39485.00      63092.00     3970
  P-0166  SHELL AND TUBE EXCHANGER      429 SET       82630.00     211414.00      260
  V-0167  RECIPROCATING COMPRESSOR      576 SET       80206.00     166887.00      412
  V-0168  AGITATOR                      442 SET       64729.00     145920.00     4459
  E-0169  RECIPROCATING COMPRESSOR      704 EA         2031.00      69501.00     4062
  E-0170  VERTICAL VESSEL               501 EA        72403.00      86400.00     4806
CONTRACT EQUIPMENT                                     PAGE 401




  CONTRACT 2 EQUIPMENT COSTS BY ACCOUNT
  T-0171  AGITATOR                      526 SET       40204.00     222512.00      409
  T-0172  VERTICAL VESSEL               811 SET       38880.00     131805.00     2761
  K-0173  FIRED HEATER                  333 EA        31456.00     234466.00     2913
  T-0174  FILTER PACKAGE                666 SET       12524.00      12032.00       49
  K-0175  FILTER PACKAGE                686 EA        41482.00       8842.00     2964
  T-0176  PACKED TOWER                  341 SET       38726.00     128670.00     2453
  V-0177  AIR COOLER                     27 SET       83013.00     248313.00     1026
  K-0178  FIRED HEATER                  315 EA        49314.00     142457.00     3628
  V-0179  AIR COOLER                    358 SET       42460.00     105778.00     4921
  P-0180  STORAGE TANK                  462 SET       64893.00      45930.00     4787
  C-0181  FIRED HEATER                  352 EA        42409.00     203275.00     4818
  E-0182  FILTER PACKAGE                245 EA        19959.00     163122.00     4919
  K-0183  AGITATOR                      432 EA        25049.00     161565.00       99
  K-0184  SHELL AND TUBE EXCHANGER      840 EA        67912.00      73619.00      825
  P-0185  FIRED HEATER                  832 SET       85851.00      80365.00     1703
CONTRACT EQUIPMENT                                     PAGE 401-2
  EQUIPMENT COSTS BY CONTRACT AND BY ACCOUNT
  C-0186  STORAGE TANK                  793 EA        74743.00     170296.00     4487
  E-0187  CENTRIFUGAL PUMP              645 EA        87952.00     202372.00      905
  P-0188  RECIPROCATING COMPRESSOR      398 SET       53578.00     145848.00     2157
  C-0189  VERTICAL VESSEL               854 EA        57230.00      61076.00     4461
  C-0190  FILTER PACKAGE                143 EA        55137.00      49071.00      274
  C-0191  FIRED HEATER                  847 EA        13969.00     162123.00     2938
  E-0192  STORAGE TANK                  154 EA         8426.00     236776.00     1852
  K-0193  RECIPROCATING COMPRESSOR      216 EA        66521.00     212907.00     3042
  E-0194  FILTER PACKAGE                467 EA        72129.00     106383.00     4259
  T-0195  VERTICAL VESSEL               377 SET       75015.00     138438.00       31
  T-0196  VERTICAL VESSEL               454 SET       79230.00      83076.00     3461
  E-0197  AGITATOR                      307 EA        13254.00      36453.00     1509
  V-0198  AIR COOLER                    671 SET       80965.00     171935.00     1931
  P-0199  FIRED HEATER                  614 SET       55304.00      58456.00      608
  K-0200  RECIPROCATING COMPRESSOR      455 EA        25238.00     192827.00      477
AREA REPORTS                                           PAGE 402




PIPING AREA                                            PAGE 11 
  EQUIPMENT LIST
  E-0201  FIRED HEATER                  631 EA        15844.00      41615.00     1688
  V-0202  RECIPROCATING COMPRESSOR      370 SET       38958.00     149934.00     2917
  K-0203  FILTER PACKAGE                 93 EA        18742.00     103046.00     2484
  E-0204  PACKED TOWER                  317 EA        49329.00     176208.00     3658
  V-0205  AIR COOLER                    861 SET       75283.00      97830.00      566
  V-0206  FIRED HEATER                  138 SET       19096.00     221818.00     3193
  T-0207  AIR COOLER                    712 SET       63295.00     216455.00     1591
  V-0208  AGITATOR                      454 SET       68429.00     155526.00     1859
  V-0209  SHELL AND TUBE EXCHANGER      474 SET       28987.00     204936.00     2975
  P-0210  FILTER PACKAGE                404 SET       60827.00      26301.00     1654
  P-0211  PACKED TOWER                  377 SET        6614.00     181038.00     3228
  P-0212  VERTICAL VESSEL               736 SET       77883.00      28617.00      766
  E-0213  RECIPROCATING COMPRESSOR      223 EA        66576.00     132911.00     3152
  P-0214  RECIPROCATING COMPRESSOR      221 SET       16166.00     202260.00     2332
  P-0215  CENTRIFUGAL PUMP              351 SET       85605.00     175975.00     1210
  T-0216  FIRED HEATER                  547 SET       65571.00      73473.00     1143
  C-0217  RECIPROCATING COMPRESSOR      533 EA        40263.00      28766.00      527
  T-0218  AGITATOR                      208 SET       23259.00     202703.00     1519
  P-0219  SHELL AND TUBE EXCHANGER       31 SET       47045.00     229815.00     4090
  E-0220  SHELL AND TUBE EXCHANGER      167 EA        84135.00      98383.00     3270
  C-0221  VERTICAL VESSEL                79 EA        22225.00      66389.00     4451
  V-0222  PACKED TOWER                  707 SET       12849.00      58303.00      698
  E-0223  CENTRIFUGAL PUMP              896 EA        14362.00     138397.00     3725
  C-0224  VERTICAL VESSEL               185 EA        12273.00     146392.00     4546
  V-0225  SHELL AND TUBE EXCHANGER      560 SET       76477.00     236029.00     2955
  T-0226  FIRED HEATER                  612 SET       87689.00      24855.00      378
  K-0227  AIR COOLER                    694 EA        70345.00     101896.00      691
  P-0228  AIR COOLER                    450 SET       28793.00     204924.00     2586
  C-0229  VERTICAL VESSEL               804 EA        82025.00     109501.00     4051
  K-0230  RECIPROCATING COMPRESSOR      358 EA        71263.00      10078.00     2527
  C-0231  PACKED TOWER                  884 EA        57469.00     126091.00     4938
  V-0232  PACKED TOWER                  602 SET        8409.00     246150.00     1818
  E-0233  SHELL AND TUBE EXCHANGER      342 EA        78335.00     124270.00     1670
  P-0234  AGITATOR                       98 SET       22377.00     201398.00     4754
  V-0235  RECIPROCATING COMPRESSOR      605 SET       12038.00      34502.00     4077
  E-0236  PACKED TOWER                  305 EA        63634.00     203352.00     2268
  C-0237  AGITATOR                      646 EA        84367.00      42772.00     3734
  C-0238  AIR COOLER                     79 EA        87030.00      11689.00     4061
  P-0239  SHELL AND TUBE EXCHANGER      488 SET       50697.00     166293.00     1395
  P-0240  AGITATOR                      316 SET       38522.00     136157.00     2044
  C-0241  STORAGE TANK                  391 EA        42721.00      97045.00      442
  K-0242  CENTRIFUGAL PUMP              786 EA        89082.00     247442.00     3165
  K-0243  RECIPROCATING COMPRESSOR       36 EA          281.00      33767.00      562
  V-0244  VERTICAL VESSEL               438 SET       28700.00     238668.00     2401
  E-0245  STORAGE TANK                  226 EA        12601.00     173912.00      202
  K-0246  SHELL AND TUBE EXCHANGER      146 EA        51567.00      41972.00     3135
  V-0247  SHELL AND TUBE EXCHANGER      496 SET       72360.00      43897.00     4720
  E-0248  AIR COOLER                    477 EA         7408.00     103588.00     4816
  P-0249  RECIPROCATING COMPRESSOR      245 SET       34356.00     177772.00     3712
  T-0250  CENTRIFUGAL PUMP               83 SET       25857.00     182241.00     1715
  P-0251  PACKED TOWER                  664 SET       59311.00     239331.00     3623
  E-0252  RECIPROCATING COMPRESSOR      247 EA        52371.00     130773.00     4742
  C-0253  FILTER PACKAGE                144 EA        40749.00      68171.00     1499
  V-0254  VERTICAL VESSEL               610 SET       51673.00     142604.00     3346
PIPING AREA                                            PAGE 11.01-2

  C-0255  SHELL AND TUBE EXCHANGER      201 EA        30407.00     190650.00      815
  V-0256  SHELL AND TUBE EXCHANGER      258 SET       66857.00      32928.00     3715
  K-0257  AIR COOLER                    155 EA        40835.00     175677.00     1671
  V-0258  SHELL AND TUBE EXCHANGER      603 SET       69622.00      45601.00     4245
  T-0259  RECIPROCATING COMPRESSOR      418 SET       32141.00      39508.00     4282
  V-0260  AIR COOLER                      5 SET       54038.00     156502.00     3076
  C-0261  CENTRIFUGAL PUMP              784 EA        27870.00     131741.00      740
  P-0262  RECIPROCATING COMPRESSOR      241 SET        5523.00     217220.00     1047
  T-0263  PACKED TOWER                  699 SET       81191.00      64449.00     2383
  K-0264  STORAGE TANK                  132 EA        15453.00     162215.00      907
  K-0265  AGITATOR                      634 EA        15869.00     204116.00     1739
  C-0266  VERTICAL VESSEL               419 EA         6945.00     168559.00     3891
  P-0267  FIRED HEATER                  665 SET       66519.00     162282.00     3038
  V-0268  FILTER PACKAGE                417 SET       86134.00      31008.00     2269
  T-0269  VERTICAL VESSEL               723 SET       41783.00     157611.00     3566
  E-0270  SHELL AND TUBE EXCHANGER      426 EA        57402.00       1712.00     4805
  T-0271  CENTRIFUGAL PUMP              689 SET       16307.00       4144.00     2615
  T-0272  PACKED TOWER                  710 SET       59679.00      33104.00     4358
  K-0273  VERTICAL VESSEL               439 EA        21510.00     119469.00     3021
  V-0274  AGITATOR                       78 SET       40222.00     233138.00      444
  C-0275  AIR COOLER                    692 EA        48730.00     216795.00     2461
  T-0276  VERTICAL VESSEL               505 SET       76033.00     249752.00     2066
  T-0277  PACKED TOWER                  317 SET       70929.00     151308.00     1858
  E-0278  STORAGE TANK                   39 EA        21906.00      50119.00     3812
  C-0279  SHELL AND TUBE EXCHANGER      723 EA        66977.00     206061.00     3955
  T-0280  CENTRIFUGAL PUMP              573 SET       65780.00      40986.00     1560
  V-0281  RECIPROCATING COMPRESSOR      423 SET       21378.00     205711.00     2757
  E-0282  RECIPROCATING COMPRESSOR      548 EA         4378.00     154023.00     3757
  T-0283  CENTRIFUGAL PUMP              713 SET       63297.00     106456.00     1595
  E-0284  AIR COOLER                     42 EA        83130.00     224570.00     1261
  E-0285  VERTICAL VESSEL               554 EA        36828.00      52926.00     3656
  V-0286  SHELL AND TUBE EXCHANGER      561 SET       47687.00     112980.00      375
  T-0287  SHELL AND TUBE EXCHANGER      695 SET        5557.00     187847.00     1115
  V-0288  CENTRIFUGAL PUMP              402 SET       14012.00     104000.00     3025
  T-0289  VERTICAL VESSEL               632 SET       19455.00     127465.00     3911
  C-0290  STORAGE TANK                  334 EA        67468.00     231716.00     4937
  V-0291  FIRED HEATER                  152 SET       30009.00      86875.00       18
  T-0292  PACKED TOWER                   69 SET       14944.00     172184.00     4888
  P-0293  CENTRIFUGAL PUMP              621 SET       12167.00      43260.00     4335
  T-0294  FILTER PACKAGE                820 SET       89354.00     199959.00     3709
  E-0295  SHELL AND TUBE EXCHANGER       64 EA        25707.00     218481.00     1415
  T-0296  STORAGE TANK                  278 SET        5821.00     185988.00     1642
  K-0297  SHELL AND TUBE EXCHANGER        6 EA        46847.00     202302.00     3695
  V-0298  AIR COOLER                    497 SET        7575.00     123598.00      151
  V-0299  STORAGE TANK                  177 SET       62608.00      88288.00      217
  T-0300  AGITATOR                      540 SET       18719.00     133669.00     2439
  P-0301  CENTRIFUGAL PUMP              144 SET       19145.00     110571.00     3290
  C-0302  FILTER PACKAGE                790 EA        20719.00     162544.00     1439
  V-0303  FIRED HEATER                   62 SET       61691.00       5730.00     3383
  P-0304  AGITATOR                      315 SET       70912.00     110057.00     1824
  T-0305  AIR COOLER                    214 SET       88108.00     171756.00     1216
  C-0306  SHELL AND TUBE EXCHANGER      377 EA        35415.00     109088.00      830
  P-0307  PACKED TOWER                  760 SET       27674.00     214229.00      348
  K-0308  PACKED TOWER                   97 EA        22374.00      96398.00     4748
  T-0309  AGITATOR                      856 SET        3242.00     244577.00     1484
PIPING AREA                                            PAGE 11.05
  BULK MATERIALS
  T-0310  STORAGE TANK                  579 SET        8228.00     196139.00     1457
  E-0311  RECIPROCATING COMPRESSOR      511 EA        79686.00      68105.00     4372
  P-0312  FIRED HEATER                  223 SET       34179.00      96511.00     3358
  C-0313  AIR COOLER                    311 EA        70883.00       1305.00     1766
  K-0314  RECIPROCATING COMPRESSOR      138 EA        65903.00      66618.00     1807
  V-0315  CENTRIFUGAL PUMP              717 SET       66932.00     247308.00     3865
  K-0316  FIRED HEATER                  809 EA        60471.00     141904.00      943
  K-0317  STORAGE TANK                   98 EA        29583.00     186848.00     4167
  V-0318  FIRED HEATER                  699 SET       41584.00     108849.00     3168
  K-0319  PACKED TOWER                  286 EA        67086.00     160442.00     4173
PIPING AREA                                            PAGE 11.06
  REPORT GROUP COST SUMMARY
  P-0320  FILTER PACKAGE                119 SET       22544.00     128909.00       89
  E-0321  RECIPROCATING COMPRESSOR      582 EA        83853.00       7740.00     2707
  K-0322  PACKED TOWER                  696 EA        88361.00     122397.00     1723
  P-0323  SHELL AND TUBE EXCHANGER      286 SET       85087.00     170942.00      175
  E-0324  AGITATOR                      224 EA        77387.00     180461.00     4774
  E-0325  VERTICAL VESSEL                64 EA        68905.00      68681.00     2811
  T-0326  FILTER PACKAGE                690 SET       19919.00      87494.00     4839
  P-0327  FILTER PACKAGE                439 SET       57504.00     112969.00        9
  P-0328  VERTICAL VESSEL               544 SET       47548.00      89221.00       96
  V-0329  SHELL AND TUBE EXCHANGER      771 SET       78165.00     209885.00     1330
PROCESS UNITS AREA                                     PAGE 12 
  EQUIPMENT LIST
  P-0330  FILTER PACKAGE                180 SET       12239.00      85139.00     4479
  P-0331  SHELL AND TUBE EXCHANGER      251 SET       66800.00     239175.00     3600
  K-0332  VERTICAL VESSEL                81 EA        51045.00     154440.00     2091
  P-0333  FILTER PACKAGE                382 SET       35454.00      96590.00      909
  T-0334  SHELL AND TUBE EXCHANGER      767 SET       67330.00      53583.00     4660
  T-0335  FIRED HEATER                  174 SET       37389.00     233586.00     4778
  V-0336  PACKED TOWER                   79 SET       11424.00      71339.00     2848
  V-0337  FIRED HEATER                  723 SET       88576.00     171161.00     2153
  T-0338  SHELL AND TUBE EXCHANGER      516 SET       47327.00      19207.00     4655
  V-0339  SHELL AND TUBE EXCHANGER      100 SET       54795.00     235299.00     4590
  K-0340  PACKED TOWER                  544 EA         7951.00     106121.00      903
  K-0341  STORAGE TANK                  311 EA        88883.00      60555.00     2767
  P-0342  VERTICAL VESSEL               650 SET       44793.00      63424.00     4586
  T-0343  VERTICAL VESSEL               744 SET       34748.00     234671.00     4496
  V-0344  RECIPROCATING COMPRESSOR      873 SET       42976.00      45186.00      952
  V-0345  AGITATOR                      348 SET       85582.00      72223.00     1164
  T-0346  AGITATOR                      184 SET       55469.00     115341.00      939
  E-0347  PACKED TOWER                  500 EA        79596.00      28099.00     4193
  E-0348  VERTICAL VESSEL               340 EA        85513.00     225969.00     1026
  T-0349  SHELL AND TUBE EXCHANGER       32 SET       57850.00     123615.00      700
  T-0350  STORAGE TANK                  160 SET       44473.00      10279.00     3947
  E-0351  FILTER PACKAGE                282 EA        16652.00     146040.00     3304
  V-0352  VERTICAL VESSEL               242 SET       52333.00     192020.00     4666
  E-0353  SHELL AND TUBE EXCHANGER      104 EA        22430.00      61401.00     4860
  E-0354  FIRED HEATER                  835 EA        21079.00      30067.00     2158
  K-0355  AIR COOLER                    230 EA        16233.00      13514.00     2466
  P-0356  FILTER PACKAGE                 23 SET        7382.00      40461.00     4764
  P-0357  CENTRIFUGAL PUMP              478 SET        3817.00     163988.00     2635
  V-0358  RECIPROCATING COMPRESSOR      638 SET        5096.00      62818.00      192
  K-0359  FILTER PACKAGE                715 EA        30914.00     227557.00     1829
  T-0360  STORAGE TANK                  303 SET       67223.00      80451.00     4447
  P-0361  STORAGE TANK                  413 SET       14096.00      11506.00     3192
  K-0362  FILTER PACKAGE                729 EA        67024.00     198564.00     4049
  K-0363  PACKED TOWER                  105 EA        33239.00     103952.00     1478
  C-0364  SHELL AND TUBE EXCHANGER      563 EA        54900.00     243431.00     4800
  E-0365  VERTICAL VESSEL                26 EA        32600.00       7662.00      201
  V-0366  VERTICAL VESSEL               575 SET        4595.00      87787.00     4191
  T-0367  CENTRIFUGAL PUMP              509 SET       58070.00     161754.00     1140
  T-0368  FIRED HEATER                  194 SET       12349.00      60146.00     4698
  E-0369  SHELL AND TUBE EXCHANGER       88 EA        61897.00     199493.00     3795
  P-0370  VERTICAL VESSEL               284 SET       13068.00     190191.00     1136
  P-0371  PACKED TOWER                  889 SET       82711.00      60794.00      423
  P-0372  AGITATOR                      165 SET       19314.00      26832.00     3629
  C-0373  PACKED TOWER                  401 EA        50004.00     196250.00        8
  E-0374  PACKED TOWER                  637 EA        84289.00     142768.00     3578
  E-0375  CENTRIFUGAL PUMP              638 EA        55502.00      45968.00     1005
  T-0376  AIR COOLER                    365 SET       64118.00      42132.00     3236
  C-0377  CENTRIFUGAL PUMP              650 EA        84392.00      91524.00     3785
  T-0378  SHELL AND TUBE EXCHANGER      501 SET       79600.00      91850.00     4200
  E-0379  FIRED HEATER                   99 EA        61984.00      99499.00     3968
  V-0380  SHELL AND TUBE EXCHANGER       18 SET        3737.00     230858.00     2475
  T-0381  PACKED TOWER                  819 SET       38949.00      46809.00     2898
  V-0382  VERTICAL VESSEL                46 SET       47160.00     209822.00     4321
  E-0383  VERTICAL VESSEL                93 EA        79940.00      87496.00     4881
PROCESS UNITS AREA                                     PAGE 12.01-2

  P-0384  VERTICAL VESSEL               299 SET       52788.00     170799.00      576
  K-0385  CENTRIFUGAL PUMP              340 EA        89115.00     214319.00     3230
  V-0386  AGITATOR                      244 SET       41549.00     114471.00     3099
  V-0387  FILTER PACKAGE                415 SET       42919.00     113307.00      839
  T-0388  AGITATOR                      589 SET       80304.00     153144.00      609
  P-0389  STORAGE TANK                  636 SET       73481.00     153967.00     1962
  K-0390  AGITATOR                        6 EA        72044.00     233252.00     4089
  V-0391  FIRED HEATER                  269 SET       38149.00      87384.00     1298
  K-0392  AGITATOR                       23 EA         3782.00     209611.00     2564
  V-0393  STORAGE TANK                  435 SET       61078.00       7567.00     2157
  P-0394  SHELL AND TUBE EXCHANGER      893 SET       86340.00      84146.00     2680
  V-0395  PACKED TOWER                  279 SET       13024.00      52689.00     1048
  E-0396  RECIPROCATING COMPRESSOR       34 EA        47066.00      52316.00     4132
  E-0397  STORAGE TANK                   66 EA        76121.00      74132.00     2242
  K-0398  SHELL AND TUBE EXCHANGER      841 EA        71522.00      28220.00     3045
  V-0399  AGITATOR                      532 SET         652.00     139415.00     1304
  P-0400  STORAGE TANK                  513 SET       43696.00      88356.00     2392
  P-0401  VERTICAL VESSEL               756 SET       20440.00     167527.00      881
  K-0402  STORAGE TANK                   73 EA        86978.00      67936.00     3957
  V-0403  AIR COOLER                    265 SET       56118.00      69132.00     2236
  V-0404  SHELL AND TUBE EXCHANGER      130 SET       87437.00     135464.00     4875
  T-0405  AGITATOR                       37 SET       57894.00      66118.00      789
  K-0406  CENTRIFUGAL PUMP              613 EA        84100.00      16506.00     3200
  T-0407  STORAGE TANK                  369 SET       53348.00      93334.00     1697
  V-0408  AIR COOLER                    436 SET       14285.00      71517.00     3571
  T-0409  FIRED HEATER                  495 SET       43559.00     180847.00     2118
  T-0410  VERTICAL VESSEL               394 SET       60750.00     106296.00     1501
  E-0411  FILTER PACKAGE                381 EA        53444.00      79590.00     1889
  T-0412  SHELL AND TUBE EXCHANGER      459 SET       10870.00      34429.00     1740
  P-0413  AGITATOR                       19 SET       25344.00      83459.00      689
  K-0414  CENTRIFUGAL PUMP              574 EA        11790.00      19486.00     3580
  C-0415  STORAGE TANK                  495 EA        68753.00      60547.00     2507
  E-0416  AIR COOLER                    617 EA        33735.00        858.00     2471
  K-0417  PACKED TOWER                  878 EA        64621.00     239038.00     4243
  T-0418  FILTER PACKAGE                542 SET       76334.00      13520.00     2669
  K-0419  AGITATOR                      621 EA        30167.00     163760.00      334
  E-0420  FIRED HEATER                  873 EA        53781.00      48986.00     2563
  V-0421  AIR COOLER                     73 SET       72580.00     189536.00      161
  K-0422  VERTICAL VESSEL               811 EA        53285.00     188955.00     1571
  C-0423  FILTER PACKAGE                400 EA        71592.00     221349.00     3184
  P-0424  AGITATOR                      151 SET       12007.00      43875.00     4014
  E-0425  FIRED HEATER                  747 EA        67171.00      48573.00     4343
  K-0426  PACKED TOWER                  399 EA        78789.00      25549.00     2578
  K-0427  SHELL AND TUBE EXCHANGER      477 EA        54210.00      15888.00     3420
  K-0428  AIR COOLER                    685 EA        55873.00     229742.00     1746
  C-0429  AGITATOR                      705 EA        34434.00     217152.00     3869
  E-0430  AGITATOR                      656 EA        23247.00        827.00     1494
  K-0431  CENTRIFUGAL PUMP              756 EA        81647.00     115727.00     3295
  T-0432  SHELL AND TUBE EXCHANGER      618 SET       33737.00      39608.00     2475
  E-0433  SHELL AND TUBE EXCHANGER      868 EA        60937.00     224433.00     1875
  P-0434  STORAGE TANK                  584 SET       69466.00      48091.00     3932
  T-0435  CENTRIFUGAL PUMP              896 SET       61167.00     179447.00     2335
  T-0436  CENTRIFUGAL PUMP              431 SET        3447.00       7715.00     1895
  T-0437  PACKED TOWER                  259 SET       66866.00     147929.00     3733
  C-0438  AGITATOR                      538 EA        11497.00     166968.00     2994
PROCESS UNITS AREA                                     PAGE 12.05
  BULK MATERIALS
  V-0439  CENTRIFUGAL PUMP               71 SET       76160.00      55385.00     2320
  C-0440  CENTRIFUGAL PUMP              547 EA        51172.00     222573.00     2345
  C-0441  VERTICAL VESSEL               398 EA        60780.00     131298.00     1561
  P-0442  AIR COOLER                    850 SET       60795.00      73174.00     1591
  K-0443  STORAGE TANK                   77 EA        22208.00      23888.00     4417
  T-0444  STORAGE TANK                  876 SET       46601.00     221037.00     3202
  C-0445  PACKED TOWER                  462 EA        39691.00     122480.00     4383
  K-0446  AIR COOLER                    248 EA        12778.00     175173.00      556
  V-0447  SHELL AND TUBE EXCHANGER      900 SET       75597.00     180349.00     1195
  T-0448  AGITATOR                      560 SET       26072.00       2879.00     2144
PROCESS UNITS AREA                                     PAGE 12.06
  REPORT GROUP COST SUMMARY
  E-0449  CENTRIFUGAL PUMP              512 EA         4095.00     160255.00     3190
  K-0450  STORAGE TANK                  498 EA        72376.00     171398.00     4752
  P-0451  CENTRIFUGAL PUMP              228 SET       34222.00      45263.00     3445
  P-0452  AIR COOLER                    269 SET       34548.00     170284.00     4096
  C-0453  SHELL AND TUBE EXCHANGER      280 EA         9435.00     216839.00     3870
  P-0454  CENTRIFUGAL PUMP              286 SET       49085.00       6192.00     3170
  V-0455  VERTICAL VESSEL               817 SET       64130.00     164008.00     3261
  T-0456  FILTER PACKAGE                284 SET       56269.00     196641.00     2539
  V-0457  CENTRIFUGAL PUMP              479 SET       29025.00     179939.00     3050
  V-0458  SHELL AND TUBE EXCHANGER      178 SET       12222.00      38888.00     4445
UTILITIES AREA                                         PAGE 13 
  EQUIPMENT LIST
  E-0459  STORAGE TANK                  781 EA         2646.00     144540.00      292
  E-0460  AGITATOR                      682 EA         1849.00     129490.00     3699
  T-0461  SHELL AND TUBE EXCHANGER      481 SET       47045.00     102940.00     4090
  P-0462  CENTRIFUGAL PUMP              569 SET       36950.00       4184.00     3900
  V-0463  SHELL AND TUBE EXCHANGER      520 SET       65357.00     138459.00      715
  P-0464  FIRED HEATER                  844 SET       82349.00      23271.00     4698
  E-0465  RECIPROCATING COMPRESSOR      897 EA        25171.00     187198.00      342
  P-0466  RECIPROCATING COMPRESSOR      149 SET       65991.00      62874.00     1982
  P-0467  FILTER PACKAGE                115 SET       80112.00     177507.00      224
  E-0468  STORAGE TANK                   76 EA        54601.00     101537.00     4202
  V-0469  CENTRIFUGAL PUMP              512 SET       18495.00     197405.00     1990
  C-0470  STORAGE TANK                  135 EA        29876.00     203117.00     4752
  P-0471  PACKED TOWER                  824 SET       31784.00      63861.00     3568
  K-0472  VERTICAL VESSEL               386 EA        35483.00      30342.00      966
  V-0473  RECIPROCATING COMPRESSOR      725 SET       27396.00     172962.00     4792
  P-0474  PACKED TOWER                  163 SET       19296.00      20581.00     3593
  K-0475  AIR COOLER                    230 EA        34238.00      36514.00     3476
  V-0476  AIR COOLER                    633 SET       12258.00      50766.00     4516
  V-0477  STORAGE TANK                  783 SET       45861.00      72241.00     1722
  K-0478  PACKED TOWER                  225 EA        62996.00      45812.00      993
  C-0479  FIRED HEATER                  294 EA        31144.00     114446.00     2288
  T-0480  STORAGE TANK                  622 SET       87773.00      99860.00      547
  E-0481  STORAGE TANK                  455 EA        25238.00      52827.00      477
  E-0482  PACKED TOWER                  779 EA        74631.00     232789.00     4263
  C-0483  AIR COOLER                    701 EA        56003.00      71000.00     2006
  T-0484  FIRED HEATER                  585 SET       26276.00     225392.00     2553
  K-0485  STORAGE TANK                  705 EA        23633.00     133352.00     2267
  T-0486  PACKED TOWER                  371 SET       82166.00      17635.00     4333
  E-0487  PACKED TOWER                  745 EA        31154.00      43822.00     2308
  K-0488  AIR COOLER                    760 EA        42073.00     232629.00     4146
  E-0489  FILTER PACKAGE                799 EA        78389.00      51149.00     1779
  V-0490  RECIPROCATING COMPRESSOR       36 SET       72281.00      30767.00     4562
  C-0491  PACKED TOWER                  516 EA        61726.00     176357.00     3453
  C-0492  CENTRIFUGAL PUMP              450 EA        50397.00     128774.00      795
  V-0493  SHELL AND TUBE EXCHANGER      886 SET       68285.00     226142.00     1570
  C-0494  AGITATOR                       75 EA        68999.00     238687.00     2999
  K-0495  STORAGE TANK                  247 EA         9171.00       6823.00     3342
  K-0496  RECIPROCATING COMPRESSOR      205 EA        19638.00     171852.00     4277
  E-0497  PACKED TOWER                  422 EA        50169.00     155010.00      338
  P-0498  AIR COOLER                    610 SET       19275.00     146204.00     3551
  K-0499  CENTRIFUGAL PUMP              536 EA        36687.00     110417.00     3375
  E-0500  RECIPROCATING COMPRESSOR       35 EA        43473.00     217717.00     1947
  P-0501  STORAGE TANK                  467 SET       79331.00      71833.00     3662
  E-0502  STORAGE TANK                  799 EA        78386.00       8649.00     1772
  C-0503  VERTICAL VESSEL               255 EA        52433.00     194527.00     4866
  E-0504  SHELL AND TUBE EXCHANGER      412 EA        78895.00     230555.00     2790
  E-0505  AIR COOLER                    587 EA        80288.00     138143.00      576
  K-0506  VERTICAL VESSEL               642 EA        66328.00       6020.00     2656
  E-0507  SHELL AND TUBE EXCHANGER      427 EA        86210.00     222263.00     2420
  E-0508  AIR COOLER                    831 EA        64245.00     175265.00     3491
  E-0509  AIR COOLER                    551 EA        76403.00     152275.00     2806
  K-0510  CENTRIFUGAL PUMP              582 EA        22650.00     150790.00      300
  V-0511  SHELL AND TUBE EXCHANGER      381 SET       28240.00      11140.00     1480
  P-0512  STORAGE TANK                  327 SET       42213.00     174513.00     4427
UTILITIES AREA                                         PAGE 13.01-2

  E-0513  VERTICAL VESSEL               448 EA        17980.00      54873.00      961
  E-0514  RECIPROCATING COMPRESSOR      425 EA        14193.00     146512.00     3387
  P-0515  SHELL AND TUBE EXCHANGER       97 SET       54775.00      11548.00     4550
  K-0516  RECIPROCATING COMPRESSOR      576 EA        40603.00     211287.00     1207
  P-0517  FILTER PACKAGE                825 SET       67794.00      46112.00      589
  V-0518  VERTICAL VESSEL                14 SET       14510.00     178406.00     4021
  P-0519  RECIPROCATING COMPRESSOR      558 SET       87256.00      33578.00     4512
  T-0520  FILTER PACKAGE                530 SET        7832.00      94864.00      664
  C-0521  STORAGE TANK                  107 EA        80053.00      11253.00      107
  P-0522  CENTRIFUGAL PUMP              643 SET       41137.00     176321.00     2275
  P-0523  PACKED TOWER                  385 SET       31879.00     151992.00     3758
  V-0524  RECIPROCATING COMPRESSOR      424 SET       46591.00     179161.00     3182
  C-0525  RECIPROCATING COMPRESSOR      877 EA        10613.00       2538.00     1227
  C-0526  PACKED TOWER                  852 EA        53614.00     163975.00     2228
  E-0527  RECIPROCATING COMPRESSOR      639 EA        55506.00       7219.00     1012
  C-0528  STORAGE TANK                  562 EA        18893.00      19930.00     2787
  K-0529  AIR COOLER                    743 EA        45540.00     134721.00     1081
  P-0530  VERTICAL VESSEL               143 SET       33543.00      81471.00     2086
  V-0531  AGITATOR                      899 SET       21584.00     126349.00     3169
  C-0532  FILTER PACKAGE                479 EA        65029.00     168439.00       59
  P-0533  STORAGE TANK                  408 SET       14061.00     179003.00     3122
  P-0534  FILTER PACKAGE                184 SET       37469.00     217341.00     4939
  E-0535  AGITATOR                       50 EA        68799.00     216174.00     2599
  E-0536  FILTER PACKAGE                367 EA        46134.00      65383.00     2269
  P-0537  STORAGE TANK                  841 SET       67923.00     218620.00      847
  K-0538  CENTRIFUGAL PUMP              443 EA        43142.00       9571.00     1285
  P-0539  VERTICAL VESSEL               478 SET       79418.00     153088.00     3836
  K-0540  VERTICAL VESSEL               831 EA        39040.00     245565.00     3081
  C-0541  AGITATOR                       49 EA        54384.00     164024.00     3769
  T-0542  AGITATOR                       30 SET       79439.00      23714.00     3879
  K-0543  AIR COOLER                    868 EA        78938.00     166183.00     2876
  E-0544  VERTICAL VESSEL               240 EA        27113.00      28569.00     4226
  T-0545  CENTRIFUGAL PUMP              806 SET       24440.00     162152.00     3880
  K-0546  SHELL AND TUBE EXCHANGER      160 EA        44477.00     206529.00     3955
  K-0547  AIR COOLER                    313 EA        74498.00     118406.00     3996
  T-0548  VERTICAL VESSEL               223 SET       73778.00      20861.00     2556
  E-0549  FILTER PACKAGE                866 EA        50127.00      54382.00      254
  C-0550  AGITATOR                      650 EA        12397.00     200774.00     4794
  K-0551  AIR COOLER                     44 EA        32745.00     128921.00      491
  V-0552  AIR COOLER                    192 SET       77135.00      41695.00     4271
  C-0553  VERTICAL VESSEL               202 EA        34010.00     196500.00     3021
  E-0554  FIRED HEATER                  427 EA        86214.00     226013.00     2428
  K-0555  AIR COOLER                    822 EA        71375.00      41960.00     2751
  T-0556  RECIPROCATING COMPRESSOR      742 SET       59933.00      94370.00     4867
  E-0557  PACKED TOWER                   38 EA          299.00     170018.00      598
  E-0558  PACKED TOWER                  453 EA        14416.00     124026.00     3833
  P-0559  FIRED HEATER                  170 SET       22954.00      63934.00      908
  C-0560  FILTER PACKAGE                226 EA        59404.00     164962.00     3809
  C-0561  AIR COOLER                    865 EA        46513.00     156032.00     3026
  P-0562  FIRED HEATER                  147 SET       69569.00      88723.00     4138
  C-0563  AIR COOLER                    817 EA        38928.00      45558.00     2856
  C-0564  VERTICAL VESSEL               667 EA        66530.00     126033.00     3061
  E-0565  VERTICAL VESSEL               548 EA        87183.00      97323.00     4366
  C-0566  RECIPROCATING COMPRESSOR      364 EA        13711.00     147731.00     2422
  P-0567  SHELL AND TUBE EXCHANGER      631 SET       73445.00      72715.00     1890
UTILITIES AREA                                         PAGE 13.05
  BULK MATERIALS
  K-0568  AGITATOR                      535 EA        36672.00     221667.00     3344
  K-0569  FIRED HEATER                  568 EA        80141.00      66883.00      283
  C-0570  PACKED TOWER                  348 EA         2779.00     188923.00      558
  C-0571  SHELL AND TUBE EXCHANGER      218 EA        88140.00      99258.00     1280
  C-0572  FILTER PACKAGE                 95 EA        11559.00     191347.00     3119
  E-0573  FILTER PACKAGE                408 EA        68059.00        503.00     1119
  C-0574  STORAGE TANK                  695 EA        30756.00      80047.00     1512
  P-0575  FIRED HEATER                   50 SET       83199.00      40824.00     1398
  T-0576  SHELL AND TUBE EXCHANGER      778 SET       27817.00     235488.00      635
  E-0577  STORAGE TANK                  733 EA        85058.00     170316.00      117
UTILITIES AREA                                         PAGE 13.06
  REPORT GROUP COST SUMMARY
  V-0578  FILTER PACKAGE                385 SET       13879.00      88992.00     2759
  K-0579  PACKED TOWER                   29 EA         7426.00      61714.00     4853
  K-0580  PACKED TOWER                  621 EA        33766.00     215860.00     2533
  E-0581  FIRED HEATER                    2 EA        39614.00     100600.00     4228
  E-0582  FILTER PACKAGE                654 EA        34024.00     169626.00     3049
  T-0583  FIRED HEATER                  343 SET       17139.00     103571.00     4278
  T-0584  AGITATOR                      455 SET       72034.00     127627.00     4069
  C-0585  VERTICAL VESSEL                80 EA        29435.00     109339.00     3871
  E-0586  VERTICAL VESSEL               734 EA         5868.00      21616.00     1736
  V-0587  STORAGE TANK                  545 SET       54756.00     175922.00     4512
APPENDICES


APPENDIX A

DESIGN  DATA  SHEETS

  BY REPORT GROUP
  T-0588  AGITATOR                      876 SET       57407.00     236087.00     4814
  C-0589  AGITATOR                      340 EA        49512.00     232469.00     4024
  T-0590  AGITATOR                      766 SET       88922.00     183682.00     2844
  C-0591  STORAGE TANK                  829 EA        24626.00     122164.00     4252
DESIGN DATA                                            A - 2

  P-0592  RECIPROCATING COMPRESSOR      644 SET        5146.00     234071.00      292
  V-0593  CENTRIFUGAL PUMP              142 SET       58732.00      87420.00     2465
  C-0594  RECIPROCATING COMPRESSOR      323 EA        45783.00      45361.00     1567
  C-0595  CENTRIFUGAL PUMP              278 EA        27422.00     163588.00     4845
  K-0596  FILTER PACKAGE                298 EA        56379.00     150398.00     2759
  T-0597  FILTER PACKAGE                204 SET       77229.00     239201.00     4459
  T-0598  AIR COOLER                    372 SET       31773.00     164485.00     3546
  K-0599  STORAGE TANK                  808 EA        42463.00     191403.00     4927
DESIGN DATA                                            A - 3

  E-0600  AGITATOR                      222 EA        48569.00     147410.00     2139
  C-0601  AGITATOR                      147 EA        15569.00     113473.00     1139
  C-0602  SHELL AND TUBE EXCHANGER       87 EA        47490.00     187343.00     4980
  C-0603  AGITATOR                      530 EA        69034.00     234314.00     3069
  C-0604  AGITATOR                      299 EA        38384.00     203649.00     1769
  E-0605  FILTER PACKAGE                 53 EA        11219.00     116326.00     2439
  P-0606  PACKED TOWER                  198 SET       51979.00       3248.00     3958
  E-0607  STORAGE TANK                  437 EA        64693.00      44668.00     4387




APPENDIX B

DETAILED BULK MATERIAL AND FIELD MANPOWER LISTING

  BY REPORT GROUP
  V-0608  STORAGE TANK                  751 SET       13201.00     155825.00     1402
  T-0609  PACKED TOWER                  459 SET       61271.00      82579.00     2543
  C-0610  RECIPROCATING COMPRESSOR      512 EA        22093.00      73255.00     4187
  T-0611  STORAGE TANK                  633 SET       12256.00      42016.00     4512
DESIGN DATA                                            B - 2

  V-0612  RECIPROCATING COMPRESSOR      754 SET       67228.00      13576.00     4457
  C-0613  STORAGE TANK                  642 EA        30333.00       7520.00      667
  T-0614  AGITATOR                      216 SET        8924.00     129307.00     2849
  T-0615  PACKED TOWER                  641 SET       48321.00     126770.00     1643
  T-0616  VERTICAL VESSEL               518 SET       11340.00     193208.00     2681
  E-0617  SHELL AND TUBE EXCHANGER      540 EA        61912.00     158869.00     3825
  P-0618  SHELL AND TUBE EXCHANGER      551 SET       36807.00      25425.00     3615
  T-0619  STORAGE TANK                  250 SET       19996.00      53124.00     4992
DESIGN DATA                                            B - 3

  C-0620  AIR COOLER                      5 EA        14438.00     153402.00     3876
  P-0621  PACKED TOWER                  241 SET       12724.00     177670.00      448
  V-0622  AIR COOLER                    315 SET       45715.00     222857.00     1431
  T-0623  AIR COOLER                     70 SET       40153.00     131884.00      306
  T-0624  FIRED HEATER                   43 SET       25539.00     185971.00     1078
  K-0625  VERTICAL VESSEL               771 EA        38565.00      86785.00     2131
  V-0626  STORAGE TANK                  226 SET       45006.00     131562.00       12
  E-0627  PACKED TOWER                  179 EA        15829.00     188489.00     1658




APPENDIX C

BULK MATERIAL AND FIELD MANPOWER SUMMARY

  BY REPORT GROUP
  T-0628  FILTER PACKAGE                509 SET       61667.00      27604.00     3334
  V-0629  VERTICAL VESSEL               170 SET       15758.00      79734.00     1516
  P-0630  SHELL AND TUBE EXCHANGER      417 SET       68135.00     209258.00     1270
  E-0631  FIRED HEATER                  343 EA         2741.00     236421.00      483
  C-0632  RECIPROCATING COMPRESSOR      186 EA        66281.00     137892.00     2562
  P-0633  FILTER PACKAGE                362 SET       42494.00       3280.00     4989
  E-0634  PACKED TOWER                  517 EA        14931.00     206558.00     4863
  E-0635  AIR COOLER                    727 EA        16613.00     111663.00     3226
  P-0636  VERTICAL VESSEL               241 SET       12723.00      35170.00      446
  C-0637  FILTER PACKAGE                581 EA        55047.00     142190.00       94
  E-0638  FILTER PACKAGE                699 EA        66784.00     202299.00     3569
  P-0639  PACKED TOWER                   18 SET       61341.00      26958.00     2683
  K-0640  PACKED TOWER                  466 EA         3724.00     131482.00     2448
  K-0641  CENTRIFUGAL PUMP              766 EA        67322.00     207332.00     4645
BULK MATERIAL AND FIELD MANPOWER SUMMARY               C - 2

  V-0642  AGITATOR                      523 SET       72577.00      87661.00      154
  C-0643  VERTICAL VESSEL               635 EA        80675.00      91917.00     1351
  E-0644  AGITATOR                      196 EA        33967.00      76497.00     2934
  C-0645  VERTICAL VESSEL               847 EA        67970.00     132373.00      941
  C-0646  FIRED HEATER                  520 EA        29354.00      34959.00     3708
  K-0647  AGITATOR                      114 EA        51309.00     186956.00     2619
  E-0648  AGITATOR                      377 EA        75012.00     215938.00       24
  K-0649  AIR COOLER                    385 EA        24673.00     200292.00     4346
  K-0650  PACKED TOWER                  760 EA        67274.00      82329.00     4548
  K-0651  FIRED HEATER                  889 EA         3506.00     120844.00     2013
BULK MATERIAL AND FIELD MANPOWER SUMMARY               C - 3

  E-0652  AGITATOR                      662 EA        16092.00     244130.00     2184
  K-0653  SHELL AND TUBE EXCHANGER      166 EA        84122.00      78382.00     3245
  E-0654  PACKED TOWER                  798 EA        45976.00     159748.00     1953
  K-0655  RECIPROCATING COMPRESSOR      833 EA        78658.00     234916.00     2317
  C-0656  VERTICAL VESSEL               813 EA        64098.00     247756.00     3196
  P-0657  STORAGE TANK                  179 SET       15831.00       5989.00     1662
  E-0658  SHELL AND TUBE EXCHANGER      136 EA        15485.00     179717.00      970
  E-0659  FIRED HEATER                  124 EA        40589.00     171911.00     1178
  P-0660  CENTRIFUGAL PUMP              261 SET       34485.00      67780.00     3970
  E-0661  RECIPROCATING COMPRESSOR      558 EA        54863.00      22178.00     4727




APPENDIX D

BULK MATERIAL AND FIELD MANPOWER SUMMARY

  BY CONTRACT
  K-0662  FIRED HEATER                   11 EA        50484.00     219405.00      968
  T-0663  FIRED HEATER                   89 SET       87111.00      19194.00     4223
  V-0664  RECIPROCATING COMPRESSOR      656 SET       44843.00      44677.00     4687
  K-0665  FILTER PACKAGE                650 EA        30397.00     165024.00      794
  P-0666  AIR COOLER                     23 SET       82983.00     143311.00      966
  T-0667  AIR COOLER                    587 SET       80293.00       3143.00      586
  C-0668  AGITATOR                       94 EA        54749.00     200296.00     4499
  K-0669  CENTRIFUGAL PUMP              577 EA        80210.00     110638.00      420
  C-0670  RECIPROCATING COMPRESSOR      447 EA        35971.00      60373.00     1942
  E-0671  AIR COOLER                    630 EA        26633.00      99164.00     3266
  V-0672  AIR COOLER                    201 SET       48400.00      92400.00     1801
  C-0673  CENTRIFUGAL PUMP              385 EA        49875.00     244992.00     4750
  T-0674  PACKED TOWER                  281 SET       74246.00      62140.00     3493
  T-0675  AIR COOLER                    475 SET       57798.00      95487.00      596
BULK MATERIAL AND FIELD MANPOWER SUMMARY               D - 2

  T-0676  RECIPROCATING COMPRESSOR      753 SET       70821.00     190676.00     1642
  T-0677  PACKED TOWER                  299 SET       45586.00      24099.00     1173
  C-0678  STORAGE TANK                  378 EA        39021.00     223688.00     3042
  C-0679  AGITATOR                      225 EA        34199.00      79012.00     3399
  T-0680  FILTER PACKAGE                494 SET       36344.00     199146.00     2689
  T-0681  CENTRIFUGAL PUMP              828 SET       24620.00     190913.00     4240
  T-0682  AGITATOR                      619 SET        4947.00     116559.00     4894
  P-0683  PACKED TOWER                  204 SET       80831.00      36301.00     1663
  K-0684  FILTER PACKAGE                201 EA        62807.00      67050.00      614
  E-0685  STORAGE TANK                   85 EA        33076.00      28942.00     1152
BULK MATERIAL AND FIELD MANPOWER SUMMARY               D - 3

  K-0686  AIR COOLER                    832 EA        42655.00       8915.00      311
  E-0687  STORAGE TANK                  775 EA        52993.00     132687.00      987
  T-0688  PACKED TOWER                  569 SET       87349.00     171084.00     4698
  T-0689  VERTICAL VESSEL               869 SET        3348.00       9584.00     1696
  T-0690  VERTICAL VESSEL               836 SET       35483.00     228467.00      966
  V-0691  SHELL AND TUBE EXCHANGER      290 SET       31117.00       8194.00     2235
  C-0692  AGITATOR                      582 EA        15452.00     109090.00      904
  T-0693  FIRED HEATER                  299 SET       41991.00     144499.00     3983
  T-0694  FIRED HEATER                  728 SET       34616.00     142163.00     4233
  K-0695  CENTRIFUGAL PUMP              525 EA        40197.00     210012.00      395




APPENDIX E

BULK MATERIAL AND FIELD MANPOWER SUMMARY

  TOTAL PROJECT
  V-0696  CENTRIFUGAL PUMP              591 SET       80322.00      74395.00      645
  P-0697  CENTRIFUGAL PUMP              580 SET       15437.00     195339.00      875
  T-0698  SHELL AND TUBE EXCHANGER      421 SET       10567.00     246910.00     1135
  E-0699  RECIPROCATING COMPRESSOR      615 EA         4916.00     164057.00     4832
  T-0700  FILTER PACKAGE                868 SET       42942.00      82683.00      884
  K-0701  STORAGE TANK                  667 EA        59333.00     114333.00     3667
  K-0702  STORAGE TANK                  179 EA        69828.00      18739.00     4657
  T-0703  SHELL AND TUBE EXCHANGER      515 SET       86915.00     234807.00     3830
  V-0704  SHELL AND TUBE EXCHANGER      543 SET       22342.00     142021.00     4685
  P-0705  FILTER PACKAGE                567 SET        8134.00      59883.00     1269
  V-0706  AIR COOLER                    840 SET        3115.00     215819.00     1231
  C-0707  AGITATOR                      453 EA         3622.00     210226.00     2244
  V-0708  FIRED HEATER                   37 SET        3889.00      43368.00     2778
  K-0709  FILTER PACKAGE                317 EA         2534.00      48908.00       69
BULK MATERIAL AND FIELD MANPOWER SUMMARY               E - 2

  P-0710  AGITATOR                      768 SET       24137.00      83383.00     3274
  E-0711  CENTRIFUGAL PUMP              510 EA        86875.00     218554.00     3750
  V-0712  FILTER PACKAGE                778 SET        2619.00     235788.00      239
  K-0713  SHELL AND TUBE EXCHANGER      626 EA        19405.00      88712.00     3810
  C-0714  VERTICAL VESSEL               278 EA        41820.00     205738.00     3641
  C-0715  STORAGE TANK                  839 EA        85911.00     147869.00     1822
  V-0716  SHELL AND TUBE EXCHANGER      822 SET       49770.00     245610.00     4540
  K-0717  RECIPROCATING COMPRESSOR      629 EA        73431.00     133964.00     1862
  K-0718  FILTER PACKAGE                859 EA        39267.00     135579.00     3534
  P-0719  FIRED HEATER                  482 SET       75849.00     205990.00     1698
BULK MATERIAL AND FIELD MANPOWER SUMMARY               E - 3

  C-0720  FIRED HEATER                  758 EA        49259.00      73078.00     3518
  K-0721  SHELL AND TUBE EXCHANGER      665 EA        16112.00      27882.00     2225
  T-0722  AIR COOLER                     70 SET       50958.00      75684.00     1916
  P-0723  CENTRIFUGAL PUMP              876 SET       68205.00      84887.00     1410
  V-0724  VERTICAL VESSEL               379 SET       57025.00      34189.00     4051
  V-0725  PACKED TOWER                  574 SET       80184.00     223136.00      368
  E-0726  FIRED HEATER                  281 EA        23844.00      71490.00     2688
  V-0727  FILTER PACKAGE                578 SET       37022.00     130438.00     4044
  T-0728  SHELL AND TUBE EXCHANGER      864 SET       60905.00     109431.00     1810
  E-0729  RECIPROCATING COMPRESSOR      803 EA        24416.00     174651.00     3832




APPENDIX F

DIRECT MATERIAL AND MANPOWER SUMMARY BY MAJOR ACCOUNT

  ALL ACCOUNTS
  K-0730  PACKED TOWER                  651 EA        12401.00      23275.00     4803
  P-0731  CENTRIFUGAL PUMP              424 SET       75390.00       3461.00      780
  E-0732  AGITATOR                      138 EA        33502.00     217718.00     2004
  T-0733  VERTICAL VESSEL               122 SET       15368.00     127210.00      736
  E-0734  AGITATOR                      421 EA        64562.00     220910.00     4124
  K-0735  RECIPROCATING COMPRESSOR      717 EA         9331.00     167458.00     3662
  K-0736  AGITATOR                      435 EA        28674.00      33667.00     2349
  V-0737  PACKED TOWER                  368 SET       60541.00      93783.00     1083
  T-0738  FIRED HEATER                  745 SET        5954.00     132872.00     1908
  T-0739  PACKED TOWER                  629 SET       80629.00      85664.00     1258
  P-0740  AGITATOR                      275 SET       30994.00     234437.00     1989
  T-0741  FIRED HEATER                  780 SET       81836.00     210739.00     3673
  V-0742  PACKED TOWER                  198 SET       84379.00      90898.00     3758
  E-0743  PACKED TOWER                  697 EA         1971.00      86998.00     3943
DIRECT MATERIAL AND MANPOWER SUMMARY BY MAJOR ACCOUNT  F - 2

  P-0744  PACKED TOWER                  302 SET        6011.00     236000.00     2023
  T-0745  PACKED TOWER                  891 SET       64726.00      60295.00     4453
  T-0746  PACKED TOWER                  714 SET       81306.00     140706.00     2613
  P-0747  SHELL AND TUBE EXCHANGER      207 SET       80850.00     122553.00     1700
  V-0748  PACKED TOWER                  453 SET       43221.00     105826.00     1443
  T-0749  STORAGE TANK                  809 SET        2866.00     104554.00      732
  P-0750  FIRED HEATER                  321 SET       42161.00      27010.00     4323
  P-0751  FIRED HEATER                  798 SET       24376.00     107148.00     3753
  C-0752  RECIPROCATING COMPRESSOR      578 EA        15418.00      55338.00      837
  V-0753  STORAGE TANK                  694 SET       77548.00     202346.00       97
DIRECT MATERIAL AND MANPOWER SUMMARY BY MAJOR ACCOUNT  F - 3

  P-0754  AGITATOR                       29 SET       68629.00     153664.00     2259
  C-0755  RECIPROCATING COMPRESSOR      275 EA        41793.00      94487.00     3587
  T-0756  RECIPROCATING COMPRESSOR      621 SET       37366.00     215460.00     4732
  P-0757  PACKED TOWER                  220 SET       41356.00     236959.00     2713
  T-0758  FILTER PACKAGE                413 SET       86097.00     178506.00     2194
  C-0759  FILTER PACKAGE                889 EA        68307.00     216144.00     1614
  V-0760  FILTER PACKAGE                465 SET       18119.00       2382.00     1239
  C-0761  RECIPROCATING COMPRESSOR      133 EA        33463.00      58966.00     1927
  P-0762  FILTER PACKAGE                825 SET       78599.00     154912.00     2199
  C-0763  AIR COOLER                    370 EA        85753.00     114734.00     1506




APPENDIX G

UNITS OF MEASURE DATA SHEET

  UNIT   FACTOR
  V-0764  CENTRIFUGAL PUMP              641 SET       37525.00      37970.00       50
  K-0765  PACKED TOWER                   68 EA        22139.00      75133.00     4278
  V-0766  RECIPROCATING COMPRESSOR        6 SET       43246.00     222702.00     1492
  E-0767  FILTER PACKAGE                233 EA        41459.00       9466.00     2919
  T-0768  FIRED HEATER                  621 SET       48164.00      90510.00     1328
  K-0769  STORAGE TANK                  436 EA        10681.00      15667.00     1362
  K-0770  AGITATOR                      771 EA        70964.00     156935.00     1929
  C-0771  CENTRIFUGAL PUMP              861 EA        39280.00     148080.00     3560
  E-0772  FIRED HEATER                  423 EA        50176.00     127511.00      353
  C-0773  PACKED TOWER                  544 EA        87149.00      97321.00     4298
  C-0774  PACKED TOWER                  587 EA        87489.00     168593.00     4978
  V-0775  AIR COOLER                    232 SET       63053.00     245815.00     1106
  T-0776  SHELL AND TUBE EXCHANGER      639 SET       48307.00      29269.00     1615
  C-0777  RECIPROCATING COMPRESSOR      625 EA        15793.00     120362.00     1587
UNITS OF MEASURE DATA SHEET                            G - 2

  P-0778  AIR COOLER                    866 SET       21323.00      20082.00     2646
  K-0779  SHELL AND TUBE EXCHANGER      382 EA        17455.00     102340.00     4910
  T-0780  AIR COOLER                    144 SET       37145.00     226071.00     4291
  E-0781  FILTER PACKAGE                320 EA        24154.00      91509.00     3309
  P-0782  CENTRIFUGAL PUMP              475 SET        3792.00     237737.00     2585
  C-0783  FIRED HEATER                  144 EA        40751.00     153171.00     1503
  T-0784  VERTICAL VESSEL               209 SET       73665.00      92104.00     2331
  E-0785  VERTICAL VESSEL               397 EA        85975.00     200998.00     1951
  T-0786  CENTRIFUGAL PUMP              551 SET        8007.00      81125.00     1015
  C-0787  FILTER PACKAGE                166 EA        30124.00      91882.00      249
UNITS OF MEASURE DATA SHEET                            G - 3

  P-0788  CENTRIFUGAL PUMP              606 SET       12045.00      19502.00     4090
  E-0789  CENTRIFUGAL PUMP              284 EA         5870.00      43491.00     1740
  C-0790  AIR COOLER                    605 EA        19233.00     101202.00     3466
  V-0791  VERTICAL VESSEL                12 SET       10895.00     208805.00     1791
  K-0792  CENTRIFUGAL PUMP              412 EA        71690.00      21355.00     3380
  C-0793  PACKED TOWER                  606 EA        12041.00     213252.00     4083
  C-0794  AIR COOLER                    547 EA        47570.00     152973.00      141
  T-0795  SHELL AND TUBE EXCHANGER      681 SET       66647.00     132290.00     3295
  V-0796  RECIPROCATING COMPRESSOR      372 SET       42571.00      57035.00      142
  T-0797  VERTICAL VESSEL               853 SET       42818.00      58926.00      636
INPUT STATISTICS
  ITEMS READ 797
  WARNINGS 0
 *** END OF INPUT *** 
BAR CHARTS
  ====
  ===========
  ==================
  =========================
  ================================
  =======================================
  ======
  =============
  ====================
  ===========================
  ==================================
  =========================================
